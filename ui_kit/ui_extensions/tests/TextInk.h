#pragma once

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <optional>

namespace Testing {

// The lowest pixel row, in `window`'s coordinates, where `widget` shows text as drawn:
// the first row above the baseline for a text without descenders. Looks inside the
// widget's rectangle shrunk by `inset` on every side (to leave a field's frame out), for
// pixels that stand out from the colour of that area's top-left corner. None without ink.
inline std::optional<int> inkBaseline(QWidget& window, const QWidget& widget, int inset = 0) {
    const QImage image = window.grab().toImage();
    const QRect area = QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size())
                           .adjusted(inset, inset, -inset, -inset)
                           .intersected(image.rect());
    if (area.isEmpty()) {
        return std::nullopt;
    }
    const int background = qGray(image.pixel(area.topLeft()));
    for (int y = area.bottom(); y >= area.top(); --y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - background) > 96) {
                return y;
            }
        }
    }
    return std::nullopt;
}

} // namespace Testing
