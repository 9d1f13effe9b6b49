#pragma once

#include "session_core/database/ColorTag.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QPalette;

namespace Tessery {

// What a file's output of one pattern is: there on disk, expected but missing, or not
// expected (no output of that pattern was matched for the file).
enum class OutputState {
    exists,
    missing,
    unmatched,
};

// The symbols the table cells draw as vector shapes, so they stay crisp at every
// screen scale. Each draws centred in `rect`.
namespace CellSymbols {

// Five stars in a row: the first `rating` filled, the others outlined.
void paintStars(QPainter& painter, const QRectF& rect, int rating, const QColor& filled, const QColor& empty);
// A rounded square in the tag's colour; no tag draws an outline in `outline`.
void paintColorTag(QPainter& painter, const QRectF& rect, Keelstone::ColorTag tag, const QColor& outline);
// A check in a green disc, an exclamation mark in an orange ring, or a dash.
void paintOutputState(QPainter& painter, const QRectF& rect, OutputState state, const QPalette& palette);
// A round dot of `diameter` filled with a light-to-full gradient of `color`.
void paintStatusDot(QPainter& painter, const QPointF& centre, qreal diameter, const QColor& color);

} // namespace CellSymbols

} // namespace Tessery
