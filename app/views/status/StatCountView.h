#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace Tessery {

// One figure of the shotlist information window: a title over a count ("—" without
// one), large in the headline row and small in the detail row; digits of equal width.
class StatCountView : public QWidget {
    Q_OBJECT

public:
    StatCountView(const QString& title, bool primary, QWidget* parent = nullptr);

    void setCount(std::optional<long long> count);
    QString countText() const;
    QString title() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace Tessery
