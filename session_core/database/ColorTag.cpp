/*
 * Converts colour tags to and from their stored integers and the names used in metadata files.
 */
#include "session_core/database/ColorTag.h"

namespace Keelstone {

std::optional<ColorTag> colorTag(std::int64_t rawValue) {
    // The enum values run 0 to 7 in step with allColorTags, so the array's size bounds the cast: 7
    // gives purple, while 8 or -1 give nullopt.
    if (rawValue < 0 || rawValue >= static_cast<std::int64_t>(allColorTags.size())) {
        return std::nullopt;
    }
    return static_cast<ColorTag>(rawValue);
}

ColorTag colorTag(const QString& stringValue) {
    for (const ColorTag tag : allColorTags) {
        // Both spellings are checked for each tag, so "green" and "4" both give green; "Green"
        // matches neither and ends in none.
        if (stringValue == description(tag) || stringValue == QString::number(rawValue(tag))) {
            return tag;
        }
    }
    return ColorTag::none;
}

QString description(ColorTag tag) {
    switch (tag) {
    case ColorTag::none:
        return QStringLiteral("none");
    case ColorTag::red:
        return QStringLiteral("red");
    case ColorTag::orange:
        return QStringLiteral("orange");
    case ColorTag::yellow:
        return QStringLiteral("yellow");
    case ColorTag::green:
        return QStringLiteral("green");
    case ColorTag::blue:
        return QStringLiteral("blue");
    case ColorTag::pink:
        return QStringLiteral("pink");
    case ColorTag::purple:
        return QStringLiteral("purple");
    }
    return QStringLiteral("none");
}

} // namespace Keelstone
