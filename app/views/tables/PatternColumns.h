#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <vector>

namespace Tessery {

// The per-output-pattern columns at the end of a table, by pattern name. A new list
// of names is applied as column removals and insertions, so the other columns, the
// rows and the selection stay. `first` is the model column of the first pattern.
class PatternColumns {
public:
    using Signal = std::function<void(int first, int last)>;
    struct Notifier {
        Signal beginInsert;
        Signal endInsert;
        Signal beginRemove;
        Signal endRemove;
    };

    explicit PatternColumns(int first)
        : m_first(first) {}

    const std::vector<QString>& names() const { return m_names; }
    int first() const { return m_first; }
    int count() const { return static_cast<int>(m_names.size()); }

    void setNames(const std::vector<QString>& names, const Notifier& notify);

private:
    void insert(int position, const QString& name, const Notifier& notify);
    void remove(int position, const Notifier& notify);

    int m_first;
    std::vector<QString> m_names;
};

} // namespace Tessery
