#pragma once

#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"
#include "session_core/database/ShotlistCounts.h"

#include <QHash>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// Keeps the shot counts per status between commits: they change only when a shot
// comes, goes or changes its status, so a commit that only wrote capture files, or
// wrote shots' statuses as they were (as every new capture does), reads nothing. A
// commit that changed statuses reads only those shots again and moves them between the
// counts, so a burst of captures into a large shoot never counts the document's files
// again. Used on the database queue only.
class ShotlistCountsRefresher {
public:
    using Value = Keelstone::ShotlistCounts;

    template <typename Query>
    explicit ShotlistCountsRefresher(const Query&) {}

    // The rows whose changes tell whether the counts may have changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    Value fetch(Platform::Sql::ReadOnlyDatabase db);
    // The counts after `changes`, or nullopt when they must be read again.
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    // Absent before the first fetch.
    std::optional<Value> m_counts;
    // Each shot's status as counted.
    QHash<std::int64_t, std::int64_t> m_statuses;
};

} // namespace Tessery
