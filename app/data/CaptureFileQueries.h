#pragma once

#include "app/data/CaptureFileInfo.h"
#include "app/data/CaptureFileTotals.h"
#include "app/data/ColorTagCounts.h"
#include "app/data/ColumnComparator.h"
#include "app/data/MissingOutputCountRefresher.h"
#include "app/data/StarRatingCounts.h"
#include "platform/sql/Database.h"

#include <cstdint>
#include <optional>
#include <vector>

// The counting and listing queries over the document's capture files. Where a
// query takes `shots`, a non-empty list keeps the files of those shots (an absent
// id matches nothing). The counts and sums follow commits by reading again only the
// shots whose files changed (CaptureFileTotalsRefresher).

namespace Tessery {

using ShotIDs = std::vector<std::optional<std::int64_t>>;

// The unassigned files, by path, each with its (absent) shot names. The sort
// order takes part in equality only: the rows always come by path.
struct CaptureFileUnassignedShots {
    using Value = std::vector<CaptureFileInfo>;
    static constexpr const char* queryName = "CaptureFile.UnassignedShots";

    std::vector<ColumnComparator<CaptureFileInfo>> sortOrder;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::Database& db) const;

    friend bool operator==(const CaptureFileUnassignedShots&, const CaptureFileUnassignedShots&) = default;
};

// Star-rating counts; an empty list counts every capture file. A rating outside 0
// to 5 is counted by none of the six columns.
struct CaptureFileRatingTagQuery {
    using Value = StarRatingCounts;
    static constexpr const char* queryName = "CaptureFile.RatingTagQuery";

    ShotIDs shots;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileRatingTagQuery>;
    CaptureFileTotalsRefresher::Scope totalsScope() const;
    ShotIDs totalsShots() const;
    static Value fromTotals(const CaptureFileTotals& totals);

    friend bool operator==(const CaptureFileRatingTagQuery&, const CaptureFileRatingTagQuery&) = default;
};

// Colour-tag counts; an empty list counts every capture file.
struct CaptureFileColorTagQuery {
    using Value = ColorTagCounts;
    static constexpr const char* queryName = "CaptureFile.ColorTagQuery";

    ShotIDs shots;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileColorTagQuery>;
    CaptureFileTotalsRefresher::Scope totalsScope() const;
    ShotIDs totalsShots() const;
    static Value fromTotals(const CaptureFileTotals& totals);

    friend bool operator==(const CaptureFileColorTagQuery&, const CaptureFileColorTagQuery&) = default;
};

// The total size in bytes; an empty list sums every capture file.
struct CaptureFileFileSizeQuery {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.FileSizeQuery";

    ShotIDs shots;

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileFileSizeQuery>;
    CaptureFileTotalsRefresher::Scope totalsScope() const;
    ShotIDs totalsShots() const;
    static Value fromTotals(const CaptureFileTotals& totals);

    friend bool operator==(const CaptureFileFileSizeQuery&, const CaptureFileFileSizeQuery&) = default;
};

// The number of files; an empty list counts the files that have a shot.
struct CaptureFileFileCountQuery {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.FileCountQuery";

    ShotIDs shots;

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileFileCountQuery>;
    CaptureFileTotalsRefresher::Scope totalsScope() const;
    ShotIDs totalsShots() const;
    static Value fromTotals(const CaptureFileTotals& totals);

    friend bool operator==(const CaptureFileFileCountQuery&, const CaptureFileFileCountQuery&) = default;
};

// The number of assigned files with at least one output file that does not exist.
struct CaptureFileMissingOutputCount {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.MissingOutputCount";

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = MissingOutputCountRefresher;

    friend bool operator==(const CaptureFileMissingOutputCount&,
                           const CaptureFileMissingOutputCount&) = default;
};

// The number of files without a shot.
struct CaptureFileUnassignedShotCount {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.UnassignedShotCount";

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::Database& db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileUnassignedShotCount>;
    static CaptureFileTotalsRefresher::Scope totalsScope() {
        return CaptureFileTotalsRefresher::Scope::unassignedFiles;
    }
    static ShotIDs totalsShots() { return {}; }
    static Value fromTotals(const CaptureFileTotals& totals) { return totals.count; }

    friend bool operator==(const CaptureFileUnassignedShotCount&,
                           const CaptureFileUnassignedShotCount&) = default;
};

} // namespace Tessery
