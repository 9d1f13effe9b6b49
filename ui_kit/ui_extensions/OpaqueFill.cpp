#include "ui_kit/ui_extensions/OpaqueFill.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace TessUI {

namespace {

// Under Qt's threshold of 96 spans even where a clip cuts each row in two.
constexpr qreal mostDeviceRows = 32;

} // namespace

void fillOpaque(QPainter& painter, const QRect& rect, const QColor& color) {
    const qreal scale = std::max<qreal>(1, std::abs(painter.deviceTransform().m22()));
    const int band = std::max(1, static_cast<int>(mostDeviceRows / scale));
    for (int top = rect.top(); top <= rect.bottom(); top += band) {
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top + 1)),
                         color);
    }
}

} // namespace TessUI
