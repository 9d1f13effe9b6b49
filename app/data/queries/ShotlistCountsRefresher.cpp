#include "app/data/queries/ShotlistCountsRefresher.h"

#include "app/data/queries/IDList.h"

#include <QSet>

namespace Tessery {

using namespace Platform::Sql;

namespace {

// Past this, counting every shot again is as quick as reading the changed ones.
constexpr qsizetype maximumChangedShots = 2000;

// Moves a shot of `status` into the counts (`change` 1) or out of them (-1), as
// ShotlistCounts::find counts it: a dropped shot only as dropped.
void count(Keelstone::ShotlistCounts& counts, std::int64_t status, int change) {
    if (status >= 1024) {
        counts.droppedCount += change;
        return;
    }
    counts.shotTotal += change;
    switch (status) {
    case 0:
        counts.notShotCount += change;
        break;
    case 1:
        counts.shotCount += change;
        break;
    case 2:
        counts.inProgressCount += change;
        break;
    case 4:
        counts.completedCount += change;
        break;
    default:
        break;
    }
}

QHash<std::int64_t, std::int64_t> statuses(ReadOnlyDatabase db, const QString& sql) {
    QHash<std::int64_t, std::int64_t> result;
    for (const Row& row : fetchAll(db, sql)) {
        result.insert(row.get<std::int64_t>(0), row.get<std::int64_t>(1));
    }
    return result;
}

} // namespace

std::vector<FollowedRows> ShotlistCountsRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {QStringLiteral("status")}}};
}

ShotlistCountsRefresher::Value ShotlistCountsRefresher::fetch(ReadOnlyDatabase db) {
    // The statuses alone, read once: the counts are theirs (ShotlistCounts::find), and no
    // other column of a shot, however long, is read.
    m_statuses = statuses(db, QStringLiteral("SELECT id, status FROM shotlist"));
    Value counts;
    for (const std::int64_t status : m_statuses) {
        count(counts, status, 1);
    }
    m_counts = counts;
    return counts;
}

std::optional<ShotlistCountsRefresher::Value>
ShotlistCountsRefresher::refresh(ReadOnlyDatabase db, const std::vector<RowChange>& changes) {
    if (!m_counts) {
        return std::nullopt;
    }
    std::vector<std::int64_t> changed;
    for (const RowChange& change : changes) {
        if (change.table != QLatin1String("shotlist")) {
            continue;
        }
        // A status written as it was counts the same; a rolled back write is still
        // listed with the values it wrote, so it leads to a read too.
        if (change.kind == RowChange::Kind::update &&
            change.valueBefore(QStringLiteral("status")) == change.valueAfter(QStringLiteral("status"))) {
            continue;
        }
        // A shot that came or went.
        if (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID) {
            return std::nullopt;
        }
        changed.push_back(change.rowID);
    }
    if (changed.empty()) {
        return m_counts;
    }
    const QSet<std::int64_t> shots(changed.begin(), changed.end());
    if (shots.size() > maximumChangedShots) {
        return std::nullopt;
    }
    // Read again rather than taken from the changes: the snapshot may hold later ones.
    const QHash<std::int64_t, std::int64_t> now = statuses(
        db, QStringLiteral("SELECT id, status FROM shotlist WHERE ") +
                idInList(QStringLiteral("id"), std::vector<std::int64_t>(shots.begin(), shots.end())));
    // A changed shot that is gone, or one the counts do not know, came or went in a
    // commit not yet told.
    if (now.size() != shots.size()) {
        return std::nullopt;
    }
    for (auto shot = now.cbegin(); shot != now.cend(); ++shot) {
        if (!m_statuses.contains(shot.key())) {
            return std::nullopt;
        }
    }
    for (auto shot = now.cbegin(); shot != now.cend(); ++shot) {
        std::int64_t& counted = m_statuses[shot.key()];
        count(*m_counts, counted, -1);
        count(*m_counts, shot.value(), 1);
        counted = shot.value();
    }
    return m_counts;
}

} // namespace Tessery
