#pragma once

#include "app/data/queries/PerShotSums.h"
#include "platform/sql/Database.h"
#include "platform/sql/RowChange.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Tessery {

struct CaptureFileMissingOutputCount;

// Keeps the number of assigned capture files with a missing output as a count per
// shot, so that after a commit only the shots whose files or outputs changed are
// counted again: the badge follows a new capture without grouping every file of a
// large shoot. Used on the database queue only.
class MissingOutputCountRefresher {
public:
    using Value = std::int64_t;

    explicit MissingOutputCountRefresher(const CaptureFileMissingOutputCount&) {}

    // The rows whose changes tell which shots' files or outputs changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    Value fetch(Platform::Sql::Database& db);
    // The count after `changes`, or nullopt when so many shots changed that a full
    // fetch is as quick (or there was none yet).
    std::optional<Value> refresh(Platform::Sql::Database& db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    using ShotID = std::optional<std::int64_t>;

    // The counts per shot, only of `shots` when given; a shot without such files has
    // no entry.
    static std::map<ShotID, std::int64_t> fetchShots(Platform::Sql::Database& db,
                                                     const std::optional<std::vector<std::int64_t>>& shots);

    PerShotSums<std::int64_t> m_counts;
};

} // namespace Tessery
