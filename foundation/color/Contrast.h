#pragma once

#include <QColor>

namespace TessColor {

// Relative luminance of an opaque colour, 0 (black) to 1 (white), as contrast ratios measure it.
double relativeLuminance(const QColor& color);

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// The readable text contrast for body text.
inline constexpr double readableContrast = 4.5;

// `color` made readable on `background`: the same hue, darkened on a light background or
// lightened on a dark one just far enough to reach `minimum` contrast (as far as black or white
// allow). A colour that already reaches it comes back unchanged.
QColor readableColor(const QColor& color, const QColor& background, double minimum = readableContrast);

} // namespace TessColor
