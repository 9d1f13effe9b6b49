/*
 * Draws the table cells' rating stars, colour-tag squares and status dots as antialiased vector
 * shapes, each centred on the rect or point it is given. Every painter function saves and restores
 * the painter around its work, so the pens, brushes and render hint it sets do not carry over to
 * the delegate that called it. The stars are built by one local ten-corner path helper, and the
 * tag square takes its fill from the tag's display colour.
 */
#include "app/views/cells/CellSymbols.h"

#include "app/data/formatting/ColorTagDisplay.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tessery::CellSymbols {

namespace {

// The row always has five stars, each 11 units wide with 2 units between them, which makes the row
// 5 × 11 + 4 × 2 = 63 units wide.
constexpr int starCount = 5;
constexpr qreal starSize = 11;
constexpr qreal starGap = 2;

// Builds ten corners that alternate between the outer and inner radius, starting straight up at
// -π/2 and turning 36° each step, so the five outer points form an upright star.
QPainterPath starPath(const QPointF& centre, qreal outerRadius) {
    const qreal innerRadius = outerRadius * 0.45;
    QPainterPath path;
    for (int point = 0; point < 10; ++point) {
        const qreal radius = point % 2 == 0 ? outerRadius : innerRadius;
        const qreal angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
        const QPointF corner(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (point == 0) {
            path.moveTo(corner);
        } else {
            path.lineTo(corner);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paintStars(QPainter& painter, const QRectF& rect, int rating, const QColor& filled,
                const QColor& empty) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = starCount * starSize + (starCount - 1) * starGap;
    // The row is centred on the rect, and x is the centre of the first star: for a rect centred at
    // 100 this gives 100 − 31.5 + 5.5 = 74, and each later star sits 13 units further right.
    qreal x = rect.center().x() - width / 2 + starSize / 2;
    // Slightly below the middle: a star's weight sits in its lower half.
    const qreal y = rect.center().y() + 0.5;
    for (int star = 0; star < starCount; ++star, x += starSize + starGap) {
        const QPainterPath path = starPath({x, y}, starSize / 2);
        // A rating of 0 or below fills no star, and a rating above five fills all five.
        if (star < rating) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(filled);
        } else {
            // Empty stars are only stroked, with a one-unit pen in the dimmer colour.
            painter.setPen(QPen(empty, 1));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPath(path);
    }
    painter.restore();
}

void paintColorTag(QPainter& painter, const QRectF& rect, Keelstone::ColorTag tag, const QColor& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The side is at most 12 and otherwise 2 less than the rect's shorter side, so a cell 10 high
    // gives a square of 8.
    const qreal side = std::min<qreal>(12, std::min(rect.width(), rect.height()) - 2);
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (tag == Keelstone::ColorTag::none) {
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        // The outline is inset by half the pen width, so the 1-unit stroke stays inside the area a
        // filled tag of the same size covers.
        painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(tag));
        painter.drawRoundedRect(square, 3, 3);
    }
    painter.restore();
}

void paintStatusDot(QPainter& painter, const QPointF& centre, qreal diameter, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    // The gradient runs from the top edge to the bottom edge: lighter(135) at the top and the
    // plain colour at the bottom.
    QLinearGradient gradient(dot.topLeft(), dot.bottomLeft());
    gradient.setColorAt(0, color.lighter(135));
    gradient.setColorAt(1, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(dot);
    painter.restore();
}

} // namespace Tessery::CellSymbols
