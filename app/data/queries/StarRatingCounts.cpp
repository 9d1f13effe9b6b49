/*
 * Holds per-star file counts and turns them into totals, a rated share and six chart points. It
 * fills them from one query row whose columns are named by the digits 0 to 5. starRating checks a
 * raw value before it becomes the enum, count maps the enum back to its field, and chartData walks
 * the six values through count.
 */
#include "app/data/queries/StarRatingCounts.h"

namespace Tessery {

std::optional<StarRating> starRating(std::int64_t value) {
    if (value < 0 || value > 5) {
        return std::nullopt;
    }
    return static_cast<StarRating>(value);
}

float StarRatingCounts::percentRated() const {
    const std::int64_t all = total();
    // Zero-star files count toward the total but not the rated share: 1 unrated and 3 rated files
    // give 3 / 4 = 0.75.
    return all == 0 ? 0.0F : static_cast<float>(totalRated()) / static_cast<float>(all);
}

std::int64_t StarRatingCounts::count(StarRating rating) const {
    switch (rating) {
    case StarRating::zero:
        return zero;
    case StarRating::one:
        return one;
    case StarRating::two:
        return two;
    case StarRating::three:
        return three;
    case StarRating::four:
        return four;
    case StarRating::five:
        return five;
    }
    return 0;
}

std::vector<ChartDatum<StarRating>> StarRatingCounts::chartData() const {
    std::vector<ChartDatum<StarRating>> data;
    for (std::int64_t value = 0; value <= 5; ++value) {
        data.push_back({static_cast<StarRating>(value), count(static_cast<StarRating>(value))});
    }
    return data;
}

StarRatingCounts StarRatingCounts::fromRow(const Platform::Sql::Row& row) {
    const auto read = [&](char digit) { return row.get<std::int64_t>(QString(QLatin1Char(digit))); };
    StarRatingCounts counts;
    counts.zero = read('0');
    counts.one = read('1');
    counts.two = read('2');
    counts.three = read('3');
    counts.four = read('4');
    counts.five = read('5');
    return counts;
}

} // namespace Tessery
