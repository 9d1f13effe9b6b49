#pragma once

#include "app/data/queries/ChartDatum.h"
#include "platform/sql/Row.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// The key of the star-rating chart: 0 (unrated) to 5 stars.
enum class StarRating : std::int64_t {
    zero = 0,
    one = 1,
    two = 2,
    three = 3,
    four = 4,
    five = 5,
};

// The rating of a value, or nullopt outside 0 to 5.
std::optional<StarRating> starRating(std::int64_t value);

// How many of a set of capture files carry each star rating.
struct StarRatingCounts {
    std::int64_t zero = 0;
    std::int64_t one = 0;
    std::int64_t two = 0;
    std::int64_t three = 0;
    std::int64_t four = 0;
    std::int64_t five = 0;

    std::int64_t totalRated() const { return one + two + three + four + five; }
    std::int64_t total() const { return zero + totalRated(); }
    // The share of rated files (0 to 1); 0 without files.
    float percentRated() const;

    std::int64_t count(StarRating rating) const;
    // Zero to five stars in this order.
    std::vector<ChartDatum<StarRating>> chartData() const;

    // The six counts from the columns "0" to "5"; a missing or NULL column throws
    // RowDecodingError.
    static StarRatingCounts fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const StarRatingCounts&, const StarRatingCounts&) = default;
};

} // namespace Tessery
