#include "app/data/queries/OutputCountRefresher.h"

#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/IDList.h"

#include <QStringList>
#include <utility>

namespace Tessery {

using namespace Platform::Sql;

OutputCountRefresher::OutputCountRefresher(const OutputFileFileCountQuery& query)
    : m_shot(query.shot)
    , m_pattern(query.pattern)
    , m_processed(query.processed) {}

std::vector<FollowedRows> OutputCountRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

std::map<OutputCountRefresher::ShotID, std::int64_t>
OutputCountRefresher::fetchShots(Database& db, const std::optional<std::vector<ShotID>>& shots) const {
    QStringList conditions;
    StatementArguments arguments;
    if (m_processed) {
        conditions << QStringLiteral("\"outputFile\".\"fileExists\" = 1");
    }
    if (m_pattern) {
        conditions << QStringLiteral("\"outputFile\".\"matchingPatternId\" = ?");
        arguments.append(DatabaseValue(*m_pattern));
    }
    if (m_shot) {
        conditions << QStringLiteral("\"captureFile\".\"shotlistId\" = ?");
        arguments.append(DatabaseValue(*m_shot));
    }
    if (shots) {
        const std::optional<QString> listed =
            shotInList(QStringLiteral("\"captureFile\".\"shotlistId\""), *shots);
        conditions << (listed ? QLatin1Char('(') + *listed + QLatin1Char(')') : QStringLiteral("0"));
    }
    // An output without a capture file counts for no shot, as without a shot it counts.
    QString sql =
        QStringLiteral("SELECT \"captureFile\".\"shotlistId\" AS \"shot\", COUNT(*) AS \"count\" FROM "
                       "\"outputFile\" LEFT JOIN \"captureFile\" ON \"captureFile\".\"id\" = "
                       "\"outputFile\".\"captureFileId\"");
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" GROUP BY \"shot\"");
    std::map<ShotID, std::int64_t> counts;
    for (const Row& row : db.fetchAll(sql, arguments)) {
        counts.emplace(row.get<std::optional<std::int64_t>>(u"shot"), row.get<std::int64_t>(u"count"));
    }
    return counts;
}

OutputCountRefresher::Value OutputCountRefresher::fetch(Database& db) {
    m_counts.reset();
    if (m_shot) {
        // A shot that is not there fails as the query's own fetch does, without its count.
        find<Keelstone::Shot>(db, DatabaseValue(*m_shot));
    }
    m_counts.set(fetchShots(db, std::nullopt));
    return m_counts.sum();
}

std::optional<OutputCountRefresher::Value>
OutputCountRefresher::refresh(Database& db, const std::vector<RowChange>& changes) {
    if (!m_counts.isSet()) {
        return std::nullopt;
    }
    for (const RowChange& change : changes) {
        if (m_shot && change.table == QLatin1String("shotlist") &&
            (change.rowID == *m_shot || change.oldRowID == *m_shot) &&
            (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID)) {
            return std::nullopt;
        }
    }
    const std::optional<ChangedShots> changed = changedShots(db, changes);
    if (!changed) {
        return std::nullopt;
    }
    std::vector<ShotID> touched;
    for (const std::int64_t shot : changed->shots) {
        if (!m_shot || shot == *m_shot) {
            touched.emplace_back(shot);
        }
    }
    if (changed->unassigned && !m_shot) {
        touched.emplace_back(std::nullopt);
    }
    if (touched.empty()) {
        return m_counts.sum();
    }
    m_counts.replace(touched, fetchShots(db, touched));
    return m_counts.sum();
}

} // namespace Tessery
