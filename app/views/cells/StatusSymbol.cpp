/*
 * Draws a small set of named symbols as vector paths inside the largest square centred in a rect,
 * and gives each symbol a name string. StatusSymbolView is a fixed-size widget that holds one
 * symbol and one colour, asks for a square as tall as its font's line height, and repaints only
 * when setSymbol actually changes something.
 */
#include "app/views/cells/StatusSymbol.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace Tessery {

namespace {

QPainterPath starPath(const QRectF& box) {
    QPainterPath path;
    // The centre is moved down by 4% of the box height, and the outer radius is half the box
    // width.
    const QPointF centre = box.center() + QPointF(0, box.height() * 0.04);
    const qreal outer = box.width() / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace

QString symbolName(StatusSymbol symbol) {
    switch (symbol) {
    case StatusSymbol::square:
        return QStringLiteral("square");
    case StatusSymbol::squareFill:
        return QStringLiteral("square.fill");
    case StatusSymbol::star:
        return QStringLiteral("star");
    case StatusSymbol::starFill:
        return QStringLiteral("star.fill");
    case StatusSymbol::circle:
        return QStringLiteral("circle");
    case StatusSymbol::checkmarkCircle:
        return QStringLiteral("checkmark.circle");
    case StatusSymbol::circleSlash:
        return QStringLiteral("circle.slash");
    }
    // This returns an empty string only for a value outside the listed enumerators.
    return {};
}

void paintStatusSymbol(QPainter& painter, StatusSymbol symbol, const QRectF& rect, const QColor& color) {
    // The box is the largest square centred in the rect, so a 20 × 14 rect gives a 14 × 14 box.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF box(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // The stroke grows with the box and is never thinner than 1: a side of 24 gives a stroke of 2.
    const qreal stroke = std::max<qreal>(1.0, side / 12);
    // Insetting by 10% on every side keeps the strokes of outlined shapes inside the box.
    const QRectF inset = box.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    // Round joins and caps soften the star's points and the ends of the tick and slash.
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case StatusSymbol::square:
        painter.drawRoundedRect(inset, side * 0.15, side * 0.15);
        break;
    case StatusSymbol::squareFill:
        // The filled variants also keep the pen, so the outline is stroked over the fill in the
        // same colour.
        painter.setBrush(color);
        painter.drawRoundedRect(inset, side * 0.15, side * 0.15);
        break;
    case StatusSymbol::star:
        painter.drawPath(starPath(inset));
        break;
    case StatusSymbol::starFill:
        painter.setBrush(color);
        painter.drawPath(starPath(inset));
        break;
    case StatusSymbol::circle:
        painter.drawEllipse(inset);
        break;
    case StatusSymbol::checkmarkCircle: {
        painter.drawEllipse(inset);
        // The tick's three points are fractions of the inset width, so the tick scales with the
        // symbol.
        const qreal s = inset.width();
        QPainterPath tick;
        tick.moveTo(inset.left() + s * 0.28, inset.top() + s * 0.52);
        tick.lineTo(inset.left() + s * 0.44, inset.top() + s * 0.68);
        tick.lineTo(inset.left() + s * 0.72, inset.top() + s * 0.34);
        painter.drawPath(tick);
        break;
    }
    case StatusSymbol::circleSlash: {
        painter.drawEllipse(inset);
        // r is the radius × √2/2, which puts both ends of the slash on the circle at 45°, running
        // from bottom-left to top-right.
        const qreal r = inset.width() / 2 * std::numbers::sqrt2 / 2;
        painter.drawLine(inset.center() + QPointF(-r, r), inset.center() + QPointF(r, -r));
        break;
    }
    }
    painter.restore();
}

StatusSymbolView::StatusSymbolView(StatusSymbol symbol, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusSymbolView::setSymbol(StatusSymbol symbol, const QColor& color) {
    // An unchanged symbol and colour trigger no repaint.
    if (symbol == m_symbol && color == m_color) {
        return;
    }
    m_symbol = symbol;
    m_color = color;
    update();
}

QSize StatusSymbolView::sizeHint() const {
    // The widget asks for a square whose side is the font's line height.
    const int side = fontMetrics().height();
    return {side, side};
}

void StatusSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStatusSymbol(painter, m_symbol, rect(), m_color);
}

} // namespace Tessery
