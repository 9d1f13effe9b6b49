#pragma once

#include "app/data/queries/ChartDatum.h"
#include "platform/sql/Row.h"
#include "session_core/database/ColorTag.h"

#include <cstdint>
#include <vector>

namespace Tessery {

// How many of a set of capture files carry each colour tag.
struct ColorTagCounts {
    std::int64_t none = 0;
    std::int64_t red = 0;
    std::int64_t orange = 0;
    std::int64_t yellow = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;
    std::int64_t pink = 0;
    std::int64_t purple = 0;

    ColorTagCounts() = default;
    ColorTagCounts(std::int64_t none, std::int64_t red, std::int64_t orange, std::int64_t yellow,
                   std::int64_t green, std::int64_t blue, std::int64_t pink, std::int64_t purple);

    std::int64_t totalTagged() const { return red + orange + yellow + green + blue + pink + purple; }
    std::int64_t total() const { return totalTagged() + none; }
    // The share of tagged files (0 to 1); 0 without files.
    float percentTagged() const;

    // The count of one tag.
    std::int64_t count(Keelstone::ColorTag tag) const;
    // Red to purple in this order; files without tag are left out.
    std::vector<ChartDatum<Keelstone::ColorTag>> chartData() const;

    // The eight counts from the columns "none", "red", ... "purple"; a missing or
    // NULL column throws RowDecodingError.
    static ColorTagCounts fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const ColorTagCounts&, const ColorTagCounts&) = default;
};

} // namespace Tessery
