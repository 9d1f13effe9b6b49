#pragma once

#include "app/data/queries/CaptureFileStatusRefresher.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/RowSnapshot.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// The capture files of one shot (all capture files, unassigned ones included,
// without a shot id) with, per output pattern, whether all their outputs exist.
struct CaptureFileShotQuery {
    using Value = RowSnapshot<Keelstone::CaptureFileStatus>;
    static constexpr const char* queryName = "CaptureFile.ShotQuery";

    std::optional<std::int64_t> shotID;
    std::vector<CaptureFileStatusComparator> sortOrder;
    // Only the files with at least one output file that does not exist.
    bool missingOutputOnly = false;
    // Only the first rows under the sort order: the first screenful of a long list,
    // read without the rest. Applies while the order is by the files' own columns and
    // no output filter is set (see limitsRows); otherwise every row is read.
    std::optional<int> limit;

    // Whether `limit` applies.
    bool limitsRows() const;

    static Value defaultValue() { return {}; }

    // The rows for the given output patterns. Throws the database's error.
    std::vector<Keelstone::CaptureFileStatus>
    fetch(Platform::Sql::ReadOnlyDatabase db,
          const std::vector<Keelstone::MatchingPattern>& outputPatterns) const;
    // The same for the document's output patterns (in the order they were made).
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;
    // The rows `fetch` reads, of the files with `files` only when given. Files equal
    // under the sort order come in the order of their ids.
    std::vector<Platform::Sql::Row> fetchRows(Platform::Sql::ReadOnlyDatabase db,
                                              const std::vector<Keelstone::MatchingPattern>& outputPatterns,
                                              const std::optional<std::vector<std::int64_t>>& files) const;

    // An observation keeps the rows up to date from the rows each commit changed.
    using Refresher = CaptureFileStatusRefresher;

    friend bool operator==(const CaptureFileShotQuery&, const CaptureFileShotQuery&) = default;
};

} // namespace Tessery
