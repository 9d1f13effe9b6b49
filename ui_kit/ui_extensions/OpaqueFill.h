#pragma once

class QColor;
class QPainter;
class QRect;

namespace TessUI {

// Fills `rect` with the opaque `color` on the painting thread alone. Qt's raster engine
// hands a fill of 96 rows or more that it cannot copy straight in (under a clip of
// several pieces, say) to its global thread pool and waits for the pieces, so a window's
// paint would wait on threads it does not control; this fills in bands of fewer rows.
void fillOpaque(QPainter& painter, const QRect& rect, const QColor& color);

} // namespace TessUI
