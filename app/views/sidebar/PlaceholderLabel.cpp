/*
 * Lays out and paints a placeholder line by hand: sizeHint adds the rounded-up leading padding, a
 * square symbol one font height less two pixels, a fixed gap and the text's advance, while
 * paintEvent places the symbol at the exact fractional padding and the text right after it. The
 * minimum size equals the preferred size, and the height is fixed to one line of the font.
 */
#include "app/views/sidebar/PlaceholderLabel.h"

#include "ui_kit/ui_extensions/Symbols.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Tessery {

namespace {

constexpr int spacing = 4;

} // namespace

PlaceholderLabel::PlaceholderLabel(QString symbol, QString text, qreal leadingPadding, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_text(std::move(text))
    , m_leadingPadding(leadingPadding) {
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int PlaceholderLabel::symbolExtent() const {
    // For example, a font 16 pixels high gives a 14-pixel square symbol.
    return fontMetrics().height() - 2;
}

QSize PlaceholderLabel::sizeHint() const {
    // The padding is rounded up so the hint never cuts off a fraction of a pixel: 8.5 counts as 9.
    const int width = static_cast<int>(std::ceil(m_leadingPadding)) + symbolExtent() + spacing +
                      fontMetrics().horizontalAdvance(m_text);
    return {width, fontMetrics().height()};
}

QSize PlaceholderLabel::minimumSizeHint() const {
    return sizeHint();
}

void PlaceholderLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor color = palette().color(QPalette::PlaceholderText);
    const int extent = symbolExtent();
    // Drawn at the pixels per point of where it lands: a 2× screen, or a 2× image.
    const qreal ratio = std::max(devicePixelRatioF(), painter.deviceTransform().m11());
    const QImage symbol = TessUIExtensions::symbolImage(m_symbol, QSize(extent, extent), color, ratio);
    // Centred vertically in fractional coordinates, so an odd leftover height splits into half
    // pixels rather than rounding.
    painter.drawImage(QPointF(m_leadingPadding, (height() - extent) / 2.0), symbol);
    painter.setPen(color);
    const qreal textX = m_leadingPadding + extent + spacing;
    painter.drawText(QRectF(textX, 0, width() - textX, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace Tessery
