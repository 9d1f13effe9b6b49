#pragma once

#include "app/data/queries/PerShotCountRefresher.h"

#include <vector>

namespace Tessery {

struct CaptureFileMissingOutputCount;

// Keeps the number of assigned capture files with a missing output as a count per
// shot: the badge follows a new capture without grouping every file of a large shoot.
// Used on the database queue only.
class MissingOutputCountRefresher : public PerShotCountRefresher {
public:
    explicit MissingOutputCountRefresher(const CaptureFileMissingOutputCount&) {}

    // The rows whose changes tell which shots' files or outputs changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

protected:
    // Files without a shot are left out.
    bool counts(const ShotID& shot) const override { return shot.has_value(); }
    Counts fetchShots(Platform::Sql::ReadOnlyDatabase db,
                      const std::optional<std::vector<ShotID>>& shots) const override;
};

} // namespace Tessery
