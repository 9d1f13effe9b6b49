/*
 * Builds one row per rating 0 to 5 plus the totals, keyed so setStarRatings refills the same
 * labels. It starts from a default count set, so each row has a value before data arrives.
 */
#include "app/views/inspector/StarRatingsSection.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/views/cells/StarRatingBadge.h"
#include "app/views/cells/TitledBadge.h"

namespace Tessery {

namespace {

// Keys are the digits "0" to "5".
QString key(int rating) {
    return QString::number(rating);
}

} // namespace

StarRatingsSection::StarRatingsSection(QWidget* parent)
    : DetailsSection(QStringLiteral("ratingsSection"), tr("Ratings"), true, parent) {
    for (int rating = 0; rating <= 5; ++rating) {
        // The badge stands alone because its title is empty, and zero stars show as text.
        addRow(key(rating),
               new TitledBadge(new StarRatingBadge(rating, StarRatingBadge::StarStyle::displayStars,
                                                   StarRatingBadge::ZeroStarStyle::text),
                               {}));
    }
    addDivider();
    addRow(QStringLiteral("Total Rated"), tr("Total Rated"));
    addRow(QStringLiteral("Percent Rated"), tr("Percent Rated"));
    setStarRatings({});
}

void StarRatingsSection::setStarRatings(const StarRatingCounts& counts) {
    // Both loops run 0 to 5, so each key set here was made by the constructor.
    for (int rating = 0; rating <= 5; ++rating) {
        setValue(key(rating), formatCount(counts.count(*starRating(rating))));
    }
    setValue(QStringLiteral("Total Rated"), formatCount(counts.totalRated()));
    setValue(QStringLiteral("Percent Rated"), formatPercent(counts.percentRated()));
}

} // namespace Tessery
