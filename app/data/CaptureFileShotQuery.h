#pragma once

#include "app/data/DefaultSortOrders.h"
#include "platform/sql/Database.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// The capture files of one shot (all capture files, unassigned ones included,
// without a shot id) with, per output pattern, whether all their outputs exist.
struct CaptureFileShotQuery {
    using Value = std::vector<Keelstone::CaptureFileStatus>;
    static constexpr const char* queryName = "CaptureFile.ShotQuery";

    std::optional<std::int64_t> shotID;
    std::vector<CaptureFileStatusComparator> sortOrder;
    // Only the files with at least one output file that does not exist.
    bool missingOutputOnly = false;

    static Value defaultValue() { return {}; }

    // The rows for the given output patterns. Throws the database's error.
    Value fetch(Platform::Sql::Database& db,
                const std::vector<Keelstone::MatchingPattern>& outputPatterns) const;
    // The same for the document's output patterns (in the order they were made).
    Value fetch(Platform::Sql::Database& db) const;

    friend bool operator==(const CaptureFileShotQuery&, const CaptureFileShotQuery&) = default;
};

} // namespace Tessery
