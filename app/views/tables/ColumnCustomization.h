#pragma once

#include "app/views/tables/TableColumn.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class QHeaderView;
class QMenu;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// Keeps the visibility, order and widths of a table's columns by column identifier
// under one settings key, so one layout serves every table of that kind, survives
// closing the window and carries over columns that come and go (output patterns).
// The header's context menu shows and hides columns. The header's model must be set.
class ColumnCustomization : public QObject {
    Q_OBJECT

public:
    using Columns = std::function<std::vector<TableColumn>()>;

    // `defaults` may be null: the layout then lives only as long as the header.
    ColumnCustomization(QHeaderView* header, QString key, Platform::UserDefaults* defaults, Columns columns);

    // Lays every column out from the kept state, or from its defaults.
    void apply();
    // The header menu: one checkable entry per column, in column order.
    QMenu* makeMenu(QWidget* parent);
    bool isShown(const QString& identifier) const;
    // Writes a pending change now; the owner calls it before the header goes.
    void flush();
    // Narrows the shown resizable columns, in proportion to their width above their
    // minimum, until they fit in `width` or are at their minimums. The narrowing is the
    // view's, not the user's: it is not kept.
    void fitInto(int width);

protected:
    // Tells a title that its column shows cut short (elided) in a tool tip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What `logical` starts with and the view's narrowing leaves it: its own minimum, or
    // what its title and a sort indicator need when that is wider, up to a limit beyond
    // which a long title (a pattern's name) shows elided. The user may narrow a column
    // down to its own minimum; the title then shows elided.
    int titledWidth(int logical, const TableColumn& column) const;
    void columnResized(int logical, int newSize);
    void setShown(int logical, bool shown);
    void scheduleSave();
    void save();

    QHeaderView* m_header;
    QString m_key;
    Platform::UserDefaults* m_defaults;
    Columns m_columns;
    QJsonObject m_state;
    QTimer m_saveTimer;
    bool m_applying = false;
};

} // namespace Tessery
