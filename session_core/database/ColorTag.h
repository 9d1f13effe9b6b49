#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace Keelstone {

// The colour tag of a capture file, stored and coded as its integer raw value.
enum class ColorTag : std::int64_t {
    none = 0,
    red = 1,
    orange = 2,
    yellow = 3,
    green = 4,
    blue = 5,
    pink = 6,
    purple = 7,
};

inline constexpr std::array<ColorTag, 8> allColorTags{ColorTag::none,   ColorTag::red,   ColorTag::orange,
                                                      ColorTag::yellow, ColorTag::green, ColorTag::blue,
                                                      ColorTag::pink,   ColorTag::purple};

// The case of a raw value, or nullopt outside 0 to 7.
std::optional<ColorTag> colorTag(std::int64_t rawValue);

// The tag that a metadata file's text names: the whole text, exact and case
// sensitive, is either the tag's name ("red") or its number ("1"). Any other text
// gives none.
ColorTag colorTag(const QString& stringValue);

inline constexpr std::int64_t rawValue(ColorTag tag) {
    return static_cast<std::int64_t>(tag);
}

// "none", "red", ... "purple".
QString description(ColorTag tag);

} // namespace Keelstone
