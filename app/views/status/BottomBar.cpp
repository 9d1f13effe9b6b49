/*
 * Builds the bar as a vertical stack with no margins or spacing: a one-pixel rule, then a
 * fixed-height strip whose horizontal layout centres the given content. The smaller font and
 * dimmed palette are set on the bar itself, so the content widget inherits them from its parent.
 */
#include "app/views/status/BottomBar.h"

#include "app/views/cells/LabelColor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tessery {

BottomBar::BottomBar(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content) {
    setObjectName(QStringLiteral("bottomBar"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QFont small = font();
    // The new size is 0.9 of the inherited point size, so 13 points becomes 11.7.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    QPalette dimmed;
    // The secondary colour is read from the bar's current palette before the new palette replaces
    // it.
    dimmed.setColor(QPalette::WindowText, labelColor(LabelColor::secondary, palette()));
    dimmed.setColor(QPalette::ButtonText, labelColor(LabelColor::secondary, palette()));
    setPalette(dimmed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("bottomBarDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("bottomBarStrip"));
    strip->setFixedHeight(contentHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    // A null content leaves the strip empty, but the strip keeps its height.
    if (content) {
        stripLayout->addWidget(content, 0, Qt::AlignCenter);
    }
    layout->addWidget(strip);
    // A fixed vertical policy holds the bar at the divider plus the strip, 1 + 27 = 28 high.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace Tessery
