#pragma once

#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/SortedRows.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotInfo.h"

#include <optional>
#include <vector>

namespace Tessery {

struct ShotInfoQuery;

// A row's id, for keyed lists of shots.
struct ShotInfoKey {
    std::int64_t operator()(const Keelstone::ShotInfo& row) const { return row.id().value_or(0); }
};

// Keeps the shotlist overview of one observation between commits: after a commit
// that changed a few shots' files, outputs or rows, only those shots are read again
// and put back in their places, so that the overview of a large shoot follows a new
// capture at once. The rows always equal what a full fetch would give; each refresh
// hands on a snapshot that shares every chunk of rows it left alone. Used on the
// database queue only.
class ShotInfoRefresher {
public:
    using Value = RowSnapshot<Keelstone::ShotInfo>;

    explicit ShotInfoRefresher(const ShotInfoQuery& query);

    // The rows whose changes tell which shots changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    // Reads every shot.
    Value fetch(Platform::Sql::ReadOnlyDatabase db);
    // The rows after `changes`, or nullopt when so many shots changed that a full
    // fetch is quicker (or there was none yet).
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    // The ids of the shots the changes touched, ascending; nullopt when too many.
    std::optional<std::vector<std::int64_t>>
    touchedShots(Platform::Sql::ReadOnlyDatabase db,
                 const std::vector<Platform::Sql::RowChange>& changes) const;

    std::vector<ShotInfoComparator> m_sortOrder;
    std::vector<Keelstone::MatchingPattern> m_outputPatterns;
    SortedRows<Keelstone::ShotInfo, ShotInfoKey> m_rows;
};

} // namespace Tessery
