/*
 * Gives each color tag its swatch color and a display name with a capitalized first letter.
 */
#include "app/data/formatting/ColorTagDisplay.h"

#include <QLocale>

namespace Tessery {

using Keelstone::ColorTag;

QColor color(ColorTag tag) {
    switch (tag) {
    case ColorTag::none:
        return QColor::fromRgbF(0.973f, 0.973f, 0.973f);
    case ColorTag::red:
        return QColor::fromRgbF(0.718f, 0.188f, 0.188f);
    case ColorTag::orange:
        return QColor::fromRgbF(0.788f, 0.447f, 0.239f);
    case ColorTag::yellow:
        return QColor::fromRgbF(0.784f, 0.737f, 0.294f);
    case ColorTag::green:
        return QColor::fromRgbF(0.455f, 0.714f, 0.337f);
    case ColorTag::blue:
        return QColor::fromRgbF(0.125f, 0.478f, 0.714f);
    case ColorTag::pink:
        return QColor::fromRgbF(0.804f, 0.275f, 0.804f);
    case ColorTag::purple:
        return QColor::fromRgbF(0.494f, 0.243f, 0.769f);
    }
    // Reached only for a value outside the enum, and falls back to the none color.
    return QColor::fromRgbF(0.973f, 0.973f, 0.973f);
}

QString displayName(ColorTag tag) {
    const QString name = Keelstone::description(tag);
    // Only the first character is uppercased, by the current locale's rules; the rest of the
    // description is kept as is.
    return QLocale().toUpper(name.left(1)) + name.mid(1);
}

} // namespace Tessery
