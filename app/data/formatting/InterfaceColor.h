#pragma once

#include <QColor>

namespace Tessery {

// The standard named interface colours the status indicators use, and the two
// shared highlight colours of the shot importer's columns (sRGB, opaque).
namespace InterfaceColor {
QColor gray();
QColor blue();
QColor orange();
QColor green();
QColor red();

const QColor& columnHighlightBlue();
const QColor& columnHighlightPurple();
} // namespace InterfaceColor

} // namespace Tessery
