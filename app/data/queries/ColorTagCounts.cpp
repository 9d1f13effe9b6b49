/*
 * Holds how many files carry each colour tag, read from one SQL row by column name. From these
 * counts it derives the share of tagged files and the bars for a chart, which leave out untagged
 * files.
 */
#include "app/data/queries/ColorTagCounts.h"

namespace Tessery {

using Keelstone::ColorTag;

ColorTagCounts::ColorTagCounts(std::int64_t none, std::int64_t red, std::int64_t orange, std::int64_t yellow,
                               std::int64_t green, std::int64_t blue, std::int64_t pink, std::int64_t purple)
    : none(none)
    , red(red)
    , orange(orange)
    , yellow(yellow)
    , green(green)
    , blue(blue)
    , pink(pink)
    , purple(purple) {}

float ColorTagCounts::percentTagged() const {
    const std::int64_t all = total();
    // Tagged files over all files: 3 red and 1 none give 3 / 4 = 0.75. With no files at all it
    // returns 0 instead of dividing by zero.
    return all == 0 ? 0.0F : static_cast<float>(totalTagged()) / static_cast<float>(all);
}

std::int64_t ColorTagCounts::count(ColorTag tag) const {
    switch (tag) {
    case ColorTag::none:
        return none;
    case ColorTag::red:
        return red;
    case ColorTag::orange:
        return orange;
    case ColorTag::yellow:
        return yellow;
    case ColorTag::green:
        return green;
    case ColorTag::blue:
        return blue;
    case ColorTag::pink:
        return pink;
    case ColorTag::purple:
        return purple;
    }
    // Reached only by a tag value outside the eight listed cases, which counts as zero.
    return 0;
}

std::vector<ChartDatum<ColorTag>> ColorTagCounts::chartData() const {
    std::vector<ChartDatum<ColorTag>> data;
    // Bars follow the order of Keelstone::allColorTags, with none skipped.
    for (const ColorTag tag : Keelstone::allColorTags) {
        if (tag != ColorTag::none) {
            data.push_back({tag, count(tag)});
        }
    }
    return data;
}

ColorTagCounts ColorTagCounts::fromRow(const Platform::Sql::Row& row) {
    const auto read = [&](const char* column) { return row.get<std::int64_t>(QLatin1String(column)); };
    return {read("none"),  read("red"),  read("orange"), read("yellow"),
            read("green"), read("blue"), read("pink"),   read("purple")};
}

} // namespace Tessery
