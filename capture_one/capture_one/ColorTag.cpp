/*
 * Converts colour tags between the enum, its integer position 0 to 7 and its lower-case name. One
 * name table serves both name lookup and description.
 */
#include "capture_one/capture_one/ColorTag.h"

namespace CaptureOne {

namespace {

// Same order as the enum; only these lower-case strings parse.
constexpr std::array<std::pair<ColorTag, QLatin1String>, 8> names{{
    {ColorTag::none, QLatin1String("none")},
    {ColorTag::red, QLatin1String("red")},
    {ColorTag::orange, QLatin1String("orange")},
    {ColorTag::yellow, QLatin1String("yellow")},
    {ColorTag::green, QLatin1String("green")},
    {ColorTag::blue, QLatin1String("blue")},
    {ColorTag::pink, QLatin1String("pink")},
    {ColorTag::purple, QLatin1String("purple")},
}};

} // namespace

const std::array<ColorTag, 8>& allColorTags() {
    static const std::array<ColorTag, 8> cases{ColorTag::none,   ColorTag::red,   ColorTag::orange,
                                               ColorTag::yellow, ColorTag::green, ColorTag::blue,
                                               ColorTag::pink,   ColorTag::purple};
    return cases;
}

// The enumerator's underlying integer, so the declaration order is the numbering.
qint64 rawValue(ColorTag tag) {
    return qint64(tag);
}

std::optional<ColorTag> colorTagFromRawValue(qint64 rawValue) {
    // Range-checked against the eight cases before the cast: 3 gives yellow, while 8 or -1 give
    // none.
    if (rawValue < 0 || rawValue >= qint64(allColorTags().size())) {
        return std::nullopt;
    }
    return ColorTag(rawValue);
}

std::optional<ColorTag> colorTagFromName(const QString& name) {
    return Detail::caseIn(names, name);
}

QString description(ColorTag tag) {
    return Detail::rawValueIn(names, tag);
}

QString rawValueText(ColorTag tag) {
    return QString::number(rawValue(tag));
}

} // namespace CaptureOne
