/*
 * Builds the starting sort orders for the shot-info and capture-file tables as lists of column
 * comparators, the first being the primary key.
 */
#include "app/data/queries/DefaultSortOrders.h"

namespace Tessery {

using Keelstone::CaptureFileStatus;
using Keelstone::ShotInfo;

std::vector<ShotInfoComparator> shotInfoDefaultSortOrder() {
    // No direction is given here, so each comparator takes SortOrder::forward.
    return {{ShotInfo::Columns::shotName},
            {ShotInfo::Columns::nickname},
            {ShotInfo::Columns::setList},
            {ShotInfo::Columns::captureFileCount},
            {ShotInfo::Columns::captureFileFileSizeSum},
            {ShotInfo::Columns::ratedFiles},
            {ShotInfo::Columns::taggedFiles}};
}

std::vector<CaptureFileStatusComparator> captureFileStatusDefaultSortOrder() {
    // Each direction is spelled out; colour tag and rating sort descending.
    return {{CaptureFileStatus::Columns::path, SortOrder::forward},
            {CaptureFileStatus::Columns::colorTag, SortOrder::reverse},
            {CaptureFileStatus::Columns::starRating, SortOrder::reverse},
            {CaptureFileStatus::Columns::fileSize, SortOrder::forward}};
}

} // namespace Tessery
