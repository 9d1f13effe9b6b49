#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// Capture One's eight colour tags, numbered 0 to 7 as Capture One numbers them.
// Distinct from the document's own colour tag.
enum class ColorTag { none, red, orange, yellow, green, blue, pink, purple };

// The eight tags in order; a tag's identifier is its raw value.
const std::array<ColorTag, 8>& allColorTags();

qint64 rawValue(ColorTag tag);
std::optional<ColorTag> colorTagFromRawValue(qint64 rawValue);
// From the description, exactly and case-sensitively ("red", never "Red" or "1").
std::optional<ColorTag> colorTagFromName(const QString& name);
// "none", "red", ...
QString description(ColorTag tag);
// The raw value in decimal, "0" to "7".
QString rawValueText(ColorTag tag);

// The identifier of a tag: its raw value.
inline qint64 identifier(ColorTag tag) {
    return rawValue(tag);
}

} // namespace CaptureOne

// Sent as a 32-bit integer, read back through the raw value.
template <>
struct Corvane::RawValueTraits<CaptureOne::ColorTag> {
    using RawValue = qint64;
    static constexpr const char* typeName = "ColorTag";
    static qint64 rawValue(CaptureOne::ColorTag value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::ColorTag> fromRawValue(qint64 raw) {
        return CaptureOne::colorTagFromRawValue(raw);
    }
};
