#pragma once

#include "app/data/queries/PerShotCountRefresher.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

struct OutputFileFileCountQuery;

// Keeps an output-file count of the query's outputs (of one shot, one pattern, the
// processed ones) per shot: the inspector's output figures follow a new capture without
// counting every output of a large shoot. Used on the database queue only.
class OutputCountRefresher : public PerShotCountRefresher {
public:
    explicit OutputCountRefresher(const OutputFileFileCountQuery& query);

    // The rows whose changes tell which shots' outputs changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

protected:
    // With a shot, that shot alone.
    bool counts(const ShotID& shot) const override;
    // The query's shot was deleted or its id changed.
    bool needsFullFetch(const std::vector<Platform::Sql::RowChange>& changes) const override;
    // Counts as the query does: a full fetch fails as it does for a shot that is not there.
    Counts fetchShots(Platform::Sql::ReadOnlyDatabase db,
                      const std::optional<std::vector<ShotID>>& shots) const override;

private:
    std::optional<std::int64_t> m_shot;
    std::optional<std::int64_t> m_pattern;
    bool m_processed;
};

} // namespace Tessery
