/*
 * Draws a fixed-size button that holds a symbol image, or its title when no image can be made, in
 * a colour chosen from its enabled and pressed state. The frame size in points is rounded up to
 * whole pixels and serves as the fixed size, the size hint and the minimum size hint. The
 * one-brush-less constructor delegates to the brush constructor, then marks the background as
 * default so that paintEvent skips the fill.
 */
#include "ui_kit/ui_extensions/SidebarButton.h"

#include "ui_kit/ui_extensions/Symbols.h"

#include <QPainter>
#include <cmath>

namespace TessUIExtensions {

// Each side is rounded up, so 28.5 × 24 becomes 29 × 24.
QSize SidebarButton::pixelFrameSize() {
    return QSize(int(std::ceil(frameSize.width())), int(std::ceil(frameSize.height())));
}

SidebarButton::SidebarButton(const QString& symbol, const QString& title, QWidget* parent)
    : SidebarButton(symbol, title, QBrush(), parent) {
    m_defaultBackground = true;
}

SidebarButton::SidebarButton(const QString& symbol, const QString& title, const QBrush& background,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_background(background)
    , m_defaultBackground(false) {
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(pixelFrameSize());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SidebarButton::Foreground SidebarButton::foreground() const {
    // Disabled is checked first, so a disabled button never shows primary, even while it is held
    // down.
    if (!isEnabled()) {
        return Foreground::tertiary;
    }
    return isDown() ? Foreground::primary : Foreground::secondary;
}

QColor SidebarButton::foregroundColor() const {
    QColor color = palette().color(QPalette::Active, QPalette::WindowText);
    switch (foreground()) {
    case Foreground::primary:
        break;
    case Foreground::secondary:
        // Only the alpha carries the state, because the Active window-text colour is used in every
        // case: 0.55 at rest and 0.25 when disabled.
        color.setAlphaF(0.55f);
        break;
    case Foreground::tertiary:
        color.setAlphaF(0.25f);
        break;
    }
    return color;
}

QSize SidebarButton::sizeHint() const {
    return pixelFrameSize();
}

QSize SidebarButton::minimumSizeHint() const {
    return pixelFrameSize();
}

void SidebarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The default background is the bar's own: nothing is drawn under the label.
    if (!m_defaultBackground) {
        painter.fillRect(rect(), m_background);
    }
    const int extent = 14;
    const QImage image = symbolImage(m_symbol, QSize(extent, extent), foregroundColor(), devicePixelRatioF());
    if (!image.isNull()) {
        // The image is in device pixels marked with its ratio, so dividing gives the logical size.
        // For example, 28 × 28 at ratio 2 is 14 × 14, which is placed at ((29 − 14) / 2, (24 − 14)
        // / 2) = (7.5, 5).
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        painter.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), image);
    } else {
        // Without a symbol the title stands in, centred and clipped to the frame.
        painter.setPen(foregroundColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        drawFocusFrame(painter);
    }
}

void SidebarButton::drawFocusFrame(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace TessUIExtensions
