#include "app/data/queries/MissingOutputCountRefresher.h"

#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/IDList.h"

namespace Tessery {

using namespace Platform::Sql;

std::vector<FollowedRows> MissingOutputCountRefresher::followedRows() {
    return {{QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

std::map<MissingOutputCountRefresher::ShotID, std::int64_t>
MissingOutputCountRefresher::fetchShots(Database& db, const std::optional<std::vector<std::int64_t>>& shots) {
    // A path is one file, and a file has one shot: the shots' counts add up to the
    // number of paths.
    QString sql = QStringLiteral(
        "SELECT \"captureFile\".\"shotlistId\" AS \"shot\", COUNT(DISTINCT \"captureFile\".\"path\") AS "
        "\"count\" FROM \"captureFile\" JOIN \"outputFile\" ON \"outputFile\".\"captureFileId\" = "
        "\"captureFile\".\"id\" WHERE (\"captureFile\".\"shotlistId\" IS NOT NULL) AND "
        "(outputFile.fileExists = 0)");
    if (shots) {
        sql += QStringLiteral(" AND ") + idInList(QStringLiteral("\"captureFile\".\"shotlistId\""), *shots);
    }
    sql += QStringLiteral(" GROUP BY \"shot\"");
    std::map<ShotID, std::int64_t> counts;
    for (const Row& row : db.fetchAll(sql)) {
        counts.emplace(row.get<std::optional<std::int64_t>>(u"shot"), row.get<std::int64_t>(u"count"));
    }
    return counts;
}

MissingOutputCountRefresher::Value MissingOutputCountRefresher::fetch(Database& db) {
    m_counts.reset();
    m_counts.set(fetchShots(db, std::nullopt));
    return m_counts.sum();
}

std::optional<MissingOutputCountRefresher::Value>
MissingOutputCountRefresher::refresh(Database& db, const std::vector<RowChange>& changes) {
    if (!m_counts.isSet()) {
        return std::nullopt;
    }
    const std::optional<ChangedShots> changed = changedShots(db, changes);
    if (!changed) {
        return std::nullopt;
    }
    if (changed->shots.isEmpty()) {
        // Only files without a shot changed, which the count leaves out.
        return m_counts.sum();
    }
    const std::vector<std::int64_t> ids(changed->shots.begin(), changed->shots.end());
    std::map<ShotID, std::int64_t> fresh = fetchShots(db, ids);
    m_counts.replace(std::vector<ShotID>(ids.begin(), ids.end()), std::move(fresh));
    return m_counts.sum();
}

} // namespace Tessery
