#pragma once

#include "session_core/database/ColorTag.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace Tessery {

// The symbols the table cells draw as vector shapes, so they stay crisp at every
// screen scale. Each draws centred in `rect`.
namespace CellSymbols {

// Five stars in a row: the first `rating` filled, the others outlined.
void paintStars(QPainter& painter, const QRectF& rect, int rating, const QColor& filled, const QColor& empty);
// A rounded square in the tag's colour; no tag draws an outline in `outline`.
void paintColorTag(QPainter& painter, const QRectF& rect, Keelstone::ColorTag tag, const QColor& outline);
// A round dot of `diameter` filled with a light-to-full gradient of `color`.
void paintStatusDot(QPainter& painter, const QPointF& centre, qreal diameter, const QColor& color);

} // namespace CellSymbols

} // namespace Tessery
