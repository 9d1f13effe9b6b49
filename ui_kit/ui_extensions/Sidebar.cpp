/*
 * Stacks the content, an optional divider and a button bar vertically, and the layouts reparent
 * the given widgets into that stack. The button widget loses its own layout margins and its tool
 * buttons become icon-only, so the bar alone supplies the padding. bottomBar does the same for any
 * bar content, with no divider and zero spacing between content and bar.
 */
#include "ui_kit/ui_extensions/Sidebar.h"

#include "ui_kit/ui_extensions/SidebarButtons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace TessUIExtensions {

Sidebar::Sidebar(bool showDivider, QWidget* content, QWidget* buttons, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_bar(new QWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content takes every pixel the bar leaves: a list fills the sidebar's height.
    layout->addWidget(content, 1);
    if (showDivider) {
        m_divider = new QFrame;
        m_divider->setObjectName(QStringLiteral("divider"));
        m_divider->setFrameShape(QFrame::HLine);
        m_divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(m_divider);
    }
    m_bar->setObjectName(QStringLiteral("buttonBar"));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 8, 8);
    bar->addWidget(buttons);
    bar->addStretch(1);
    // The bar pads its buttons; a button row that pads itself would be padded twice.
    dropOwnPadding(buttons);
    showIconsOnly(buttons);
    layout->addWidget(m_bar);
}

QWidget* bottomBar(QWidget* content, Qt::Alignment alignment, int leadingSpacing, QWidget* barContent) {
    auto* wrapper = new QWidget;
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(leadingSpacing, 0, 0, 8);
    barLayout->addWidget(barContent);
    dropOwnPadding(barContent);
    showIconsOnly(barContent);
    // Only the horizontal bits of alignment reach the layout, so a vertical flag passed in has no
    // effect on where the bar sits in its row.
    layout->addWidget(bar, 0, alignment & Qt::AlignHorizontal_Mask);
    return wrapper;
}

} // namespace TessUIExtensions
