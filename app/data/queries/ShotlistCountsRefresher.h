#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/RowChange.h"
#include "session_core/database/ShotlistCounts.h"

#include <optional>
#include <vector>

namespace Tessery {

// Keeps the shot counts per status between commits: they change only when a shot
// comes, goes or changes its status, so a commit that only wrote capture files, or
// wrote shots' statuses as they were (as every new capture does), reads nothing. Used
// on the database queue only.
class ShotlistCountsRefresher {
public:
    using Value = Keelstone::ShotlistCounts;

    template <typename Query>
    explicit ShotlistCountsRefresher(const Query&) {}

    // The rows whose changes tell whether the counts may have changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    Value fetch(Platform::Sql::Database& db);
    // The counts after `changes`, or nullopt when they must be read again.
    std::optional<Value> refresh(Platform::Sql::Database& db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    std::optional<Value> m_counts;
};

} // namespace Tessery
