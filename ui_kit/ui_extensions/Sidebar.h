#pragma once

#include <QWidget>

class QFrame;

namespace TessUIExtensions {

// A settings sidebar: the content at the top and a bar of icon-only buttons at the
// bottom, with a divider between them unless `showDivider` is false.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    Sidebar(bool showDivider, QWidget* content, QWidget* buttons, QWidget* parent = nullptr);
    Sidebar(QWidget* content, QWidget* buttons, QWidget* parent = nullptr)
        : Sidebar(true, content, buttons, parent) {}

    bool showDivider() const { return m_divider != nullptr; }
    QWidget* content() const { return m_content; }
    QWidget* buttonBar() const { return m_bar; }

private:
    QWidget* m_content;
    QFrame* m_divider = nullptr;
    QWidget* m_bar;
};

// Pins a bar under `content` with no spacing between them. The bar's buttons show
// their icons only; it is padded by 8 at the bottom and `leadingSpacing` at the
// leading edge and placed by `alignment`. Returns the wrapper holding both, so a
// scrolling list keeps its last row above the bar.
QWidget* bottomBar(QWidget* content, Qt::Alignment alignment, int leadingSpacing, QWidget* barContent);

} // namespace TessUIExtensions
