#pragma once

#include "app/data/DefaultSortOrders.h"
#include "platform/sql/Database.h"
#include "platform/sql/RowChange.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotInfo.h"

#include <optional>
#include <vector>

namespace Tessery {

struct ShotInfoQuery;

// Keeps the shotlist overview of one observation between commits: after a commit
// that changed a few shots' files, outputs or rows, only those shots are read again
// and put back in their places, so that the overview of a large shoot follows a new
// capture at once. The rows always equal what a full fetch would give. Used on the
// database queue only.
class ShotInfoRefresher {
public:
    using Value = std::vector<Keelstone::ShotInfo>;

    explicit ShotInfoRefresher(const ShotInfoQuery& query);

    // The rows whose changes tell which shots changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    // Reads every shot.
    Value fetch(Platform::Sql::Database& db);
    // The rows after `changes`, or nullopt when so many shots changed that a full
    // fetch is quicker (or there was none yet).
    std::optional<Value> refresh(Platform::Sql::Database& db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    std::vector<Platform::Sql::DatabaseValue> sortKeys(const Platform::Sql::Row& row) const;
    // Whether the row with `keys` and `id` comes before the row at `index`.
    bool isBefore(const std::vector<Platform::Sql::DatabaseValue>& keys, std::int64_t id,
                  std::size_t index) const;
    // The ids of the shots the changes touched, ascending; nullopt when too many.
    std::optional<std::vector<std::int64_t>>
    changedShots(Platform::Sql::Database& db, const std::vector<Platform::Sql::RowChange>& changes) const;

    std::vector<ShotInfoComparator> m_sortOrder;
    bool m_fetched = false;
    std::vector<Keelstone::MatchingPattern> m_outputPatterns;
    Value m_rows;
    // Each row's values of the sort order's columns, beside it.
    std::vector<std::vector<Platform::Sql::DatabaseValue>> m_sortKeys;
};

} // namespace Tessery
