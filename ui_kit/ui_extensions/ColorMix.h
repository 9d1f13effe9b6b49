#pragma once

#include <QColor>

namespace TessUI {

// `front` laid over `back` at `amount` (0 is all `back`, 1 all `front`), opaque: the tints
// of the dark palette's controls are drawn this way rather than with translucent paint,
// which the raster engine may hand to Qt's global thread pool.
QColor mixed(const QColor& front, const QColor& back, qreal amount);

} // namespace TessUI
