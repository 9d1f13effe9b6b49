/*
 * Computes sRGB relative luminance and the contrast ratio of two colours, then uses them to shift
 * a colour's lightness until it reads against a background.
 */
#include "foundation/color/Contrast.h"

#include <algorithm>
#include <cmath>

namespace TessColor {

namespace {

// Undoes the sRGB gamma on one 0 to 1 channel: values up to 0.04045 are scaled linearly and higher
// ones raised to 2.4, so 0.5 becomes about 0.214.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The 0.05 offset keeps the ratio finite for black: white on black gives (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableColor(const QColor& color, const QColor& background, double minimum) {
    QColor opaque = color.toRgb();
    // Luminance ignores alpha, so the colour is made opaque before it is measured and returned.
    opaque.setAlpha(255);
    if (contrastRatio(opaque, background) >= minimum) {
        return opaque;
    }
    // Towards whichever end (black or white) contrasts more with the background.
    const bool darken = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const QColor hsl = opaque.toHsl();
    // An achromatic colour reports hue -1; with zero saturation every hue gives the same grey, so
    // it is raised to 0.
    const float hue = std::max(hsl.hslHueF(), 0.0f);
    const float saturation = hsl.hslSaturationF();
    QColor candidate = opaque;
    // Steps lightness by 0.01 towards 0 or 1, returning the first candidate that reaches minimum.
    for (float lightness = hsl.lightnessF(); lightness >= 0.0f && lightness <= 1.0f;
         lightness += darken ? -0.01f : 0.01f) {
        candidate = QColor::fromHslF(hue, saturation, std::clamp(lightness, 0.0f, 1.0f)).toRgb();
        if (contrastRatio(candidate, background) >= minimum) {
            return candidate;
        }
    }
    // When no step reaches minimum, the end chosen above is returned as is.
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace TessColor
