/*
 * Counts the shots in each status with one aggregate query over shotlist's status column, then
 * answers lookups per status. fromRow reads the six counts back by column name, and count maps a
 * ShotStatus to one of them.
 */
#include "session_core/database/ShotlistCounts.h"

#include "platform/sql/Record.h"

namespace Keelstone {

using namespace Platform::Sql;

ShotlistCounts::ShotlistCounts(std::int64_t shotTotal, std::int64_t notShotCount, std::int64_t shotCount,
                               std::int64_t inProgressCount, std::int64_t completedCount,
                               std::int64_t droppedCount)
    : shotTotal(shotTotal)
    , notShotCount(notShotCount)
    , shotCount(shotCount)
    , inProgressCount(inProgressCount)
    , completedCount(completedCount)
    , droppedCount(droppedCount) {}

// Only the five single statuses match a branch; a combined value such as shot plus dropped (1025)
// falls through to the total.
std::int64_t ShotlistCounts::count(ShotStatus status) const {
    if (status == ShotStatus::notShot()) {
        return notShotCount;
    }
    if (status == ShotStatus::shot()) {
        return shotCount;
    }
    if (status == ShotStatus::inProgress()) {
        return inProgressCount;
    }
    if (status == ShotStatus::completed()) {
        return completedCount;
    }
    if (status == ShotStatus::dropped()) {
        return droppedCount;
    }
    return shotTotal;
}

// Each comparison adds 1 or 0, and COALESCE turns the NULL sum of an empty table into 0. Statuses
// 0, 4 and 1025 give shotTotal 2, notShotCount 1, completedCount 1 and droppedCount 1; a status
// such as 3 counts in shotTotal only. If no row is fetched, value_or gives all zeros.
ShotlistCounts ShotlistCounts::find(ReadOnlyDatabase db) {
    // The view's conditions, each as it writes it; a shot is one row of the view.
    return Platform::Sql::fetchOne<ShotlistCounts>(
               db, QStringLiteral("SELECT COALESCE(SUM(status < 1024), 0) AS shotTotal, "
                                  "COALESCE(SUM(status = 0 AND status < 1024), 0) AS notShotCount, "
                                  "COALESCE(SUM(status = 1 AND status < 1024), 0) AS shotCount, "
                                  "COALESCE(SUM(status = 2 AND status < 1024), 0) AS inProgressCount, "
                                  "COALESCE(SUM(status = 4 AND status < 1024), 0) AS completedCount, "
                                  "COALESCE(SUM(status >= 1024), 0) AS droppedCount FROM shotlist"))
        .value_or(ShotlistCounts());
}

ShotlistCounts ShotlistCounts::fromRow(const Row& row) {
    // The values are passed in the constructor's parameter order.
    return {row.get<std::int64_t>(u"shotTotal"),      row.get<std::int64_t>(u"notShotCount"),
            row.get<std::int64_t>(u"shotCount"),      row.get<std::int64_t>(u"inProgressCount"),
            row.get<std::int64_t>(u"completedCount"), row.get<std::int64_t>(u"droppedCount")};
}

} // namespace Keelstone
