#pragma once

#include "app/data/queries/PerShotSums.h"
#include "platform/sql/Database.h"
#include "platform/sql/RowChange.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Tessery {

struct OutputFileFileCountQuery;

// Keeps an output-file count between commits as the counts of every shot's files (and
// of the files without a shot), so that after a commit only the shots whose files or
// outputs changed are counted again: the inspector's output figures follow a new
// capture without counting every output of a large shoot. Used on the database queue
// only.
class OutputCountRefresher {
public:
    using Value = std::int64_t;

    explicit OutputCountRefresher(const OutputFileFileCountQuery& query);

    // The rows whose changes tell which shots' outputs changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    // Counts as the query does (a shot that is not there fails as it does).
    Value fetch(Platform::Sql::Database& db);
    // The count after `changes`, or nullopt when a full fetch must tell (the query's
    // shot changed, too many shots changed, or there was none yet).
    std::optional<Value> refresh(Platform::Sql::Database& db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    using ShotID = std::optional<std::int64_t>;

    // The counts per shot, only of `shots` when given.
    std::map<ShotID, std::int64_t> fetchShots(Platform::Sql::Database& db,
                                              const std::optional<std::vector<ShotID>>& shots) const;

    std::optional<std::int64_t> m_shot;
    std::optional<std::int64_t> m_pattern;
    bool m_processed;
    PerShotSums<std::int64_t> m_counts;
};

} // namespace Tessery
