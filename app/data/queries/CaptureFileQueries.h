#pragma once

#include "app/data/queries/CaptureFileInfo.h"
#include "app/data/queries/CaptureFileTotals.h"
#include "app/data/queries/ColorTagCounts.h"
#include "app/data/queries/ColumnComparator.h"
#include "app/data/queries/MissingOutputCountRefresher.h"
#include "app/data/queries/StarRatingCounts.h"
#include "platform/sql/ReadOnlyDatabase.h"

#include <cstdint>
#include <optional>
#include <vector>

// The counting and listing queries over the document's capture files. Where a
// query takes `shots`, a non-empty list keeps the files of those shots (an absent
// id matches nothing). The inspector's figures and the unassigned count follow commits
// by reading again only the shots whose files changed (CaptureFileTotalsRefresher).

namespace Tessery {

using ShotIDs = std::vector<std::optional<std::int64_t>>;

// The unassigned files, by path, each with its (absent) shot names. The sort
// order takes part in equality only: the rows always come by path.
struct CaptureFileUnassignedShots {
    using Value = std::vector<CaptureFileInfo>;
    static constexpr const char* queryName = "CaptureFile.UnassignedShots";

    std::vector<ColumnComparator<CaptureFileInfo>> sortOrder;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const CaptureFileUnassignedShots&, const CaptureFileUnassignedShots&) = default;
};

// The inspector's figures in one observation, so that a commit reads the per-shot
// totals once for all of them. With an empty list: the totals of every capture file
// (a star rating outside 0 to 5 is counted by none of the six columns), of which
// `assignedCount` have a shot. With a list: those of the listed shots' files (an
// absent id matches nothing). `unassignedCount` is always the document's.
struct CaptureFileTotalsQuery {
    using Value = CaptureFileFigures;
    static constexpr const char* queryName = "CaptureFile.TotalsQuery";

    ShotIDs shots;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileTotalsQuery>;
    CaptureFileTotalsRefresher::Scope totalsScope() const;
    ShotIDs totalsShots() const { return shots; }
    Value fromTotals(const CaptureFileTotalsRefresher::Sums& totals) const;

    friend bool operator==(const CaptureFileTotalsQuery&, const CaptureFileTotalsQuery&) = default;
};

// The number of assigned files with at least one output file that does not exist.
struct CaptureFileMissingOutputCount {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.MissingOutputCount";

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    using Refresher = MissingOutputCountRefresher;

    friend bool operator==(const CaptureFileMissingOutputCount&,
                           const CaptureFileMissingOutputCount&) = default;
};

// The number of files without a shot.
struct CaptureFileUnassignedShotCount {
    using Value = std::int64_t;
    static constexpr const char* queryName = "CaptureFile.UnassignedShotCount";

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    using Refresher = CaptureFileTotalsQueryRefresher<CaptureFileUnassignedShotCount>;
    static CaptureFileTotalsRefresher::Scope totalsScope() {
        return CaptureFileTotalsRefresher::Scope::unassignedFiles;
    }
    static ShotIDs totalsShots() { return {}; }
    static Value fromTotals(const CaptureFileTotalsRefresher::Sums& totals) { return totals.sum().count; }

    friend bool operator==(const CaptureFileUnassignedShotCount&,
                           const CaptureFileUnassignedShotCount&) = default;
};

} // namespace Tessery
