#pragma once

#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "session_core/database/ShotStatus.h"

#include <cstdint>

namespace Keelstone {

// How many shots the document has in each status: the one row of view
// shotlistCounts. Dropped shots count only as dropped.
struct ShotlistCounts {
    static inline const QString databaseTableName = QStringLiteral("shotlistCounts");

    // Shots that are not dropped.
    std::int64_t shotTotal = 0;
    std::int64_t notShotCount = 0;
    std::int64_t shotCount = 0;
    std::int64_t inProgressCount = 0;
    std::int64_t completedCount = 0;
    std::int64_t droppedCount = 0;

    ShotlistCounts() = default;
    ShotlistCounts(std::int64_t shotTotal, std::int64_t notShotCount, std::int64_t shotCount,
                   std::int64_t inProgressCount, std::int64_t completedCount, std::int64_t droppedCount);

    // The shots with capture files that are not dropped.
    std::int64_t combinedShot() const { return shotCount + inProgressCount + completedCount; }

    // The count of one of the five statuses; the total for any other value.
    std::int64_t count(ShotStatus status) const;

    // The counts the view gives, read from the shots' statuses alone: the view's own
    // statement reads every column of every shot, each of its six counts again, so one
    // long text in a row is read and copied six times.
    static ShotlistCounts find(Platform::Sql::ReadOnlyDatabase db);

    static ShotlistCounts fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const ShotlistCounts&, const ShotlistCounts&) = default;
};

} // namespace Keelstone
