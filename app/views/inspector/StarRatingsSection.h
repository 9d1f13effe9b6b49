#pragma once

#include "app/data/queries/StarRatingCounts.h"
#include "app/views/inspector/DetailsSection.h"

namespace Tessery {

// "Ratings": a row per rating 0 to 5 with its stars ("None" for 0) and count, then
// "Total Rated" and "Percent Rated". Rows of 0 stay.
class StarRatingsSection : public DetailsSection {
    Q_OBJECT

public:
    explicit StarRatingsSection(QWidget* parent = nullptr);

    void setStarRatings(const StarRatingCounts& counts);
};

} // namespace Tessery
