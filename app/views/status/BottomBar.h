#pragma once

#include <QWidget>

namespace Tessery {

// The bar under a table: a divider across the full width and, below it, `content`
// centred in a strip exactly 27 high, in a smaller font, on the window background,
// with dimmed text.
class BottomBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentHeight = 27;

    explicit BottomBar(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace Tessery
