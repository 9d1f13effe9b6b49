/*
 * Returns fixed opaque sRGB colours. The five named colours are new values on each call, while the
 * two highlight colours are built once in function statics and returned by reference.
 */
#include "app/data/formatting/InterfaceColor.h"

namespace Tessery::InterfaceColor {

// The system palette's light-appearance values of these names.
QColor gray() {
    return QColor(142, 142, 147);
}

QColor blue() {
    return QColor(0, 122, 255);
}

QColor orange() {
    return QColor(255, 149, 0);
}

QColor green() {
    return QColor(52, 199, 89);
}

QColor red() {
    return QColor(255, 59, 48);
}

const QColor& columnHighlightBlue() {
    static const QColor color = QColor::fromRgbF(0.459f, 0.698f, 0.984f, 1.0f);
    return color;
}

const QColor& columnHighlightPurple() {
    static const QColor color = QColor::fromRgbF(0.498f, 0.4f, 0.8f, 1.0f);
    return color;
}

} // namespace Tessery::InterfaceColor
