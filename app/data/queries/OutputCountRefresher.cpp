#include "app/data/queries/OutputCountRefresher.h"

#include "app/data/queries/DocumentQueries.h"

#include <QStringList>
#include <algorithm>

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

bool OutputCountRefresher::counts(const ShotID& shot) const {
    return !m_shot || shot == m_shot;
}

bool OutputCountRefresher::needsFullFetch(const std::vector<RowChange>& changes) const {
    for (const RowChange& change : changes) {
        if (m_shot && change.table == QLatin1String("shotlist") &&
            (change.rowID == *m_shot || change.oldRowID == *m_shot) &&
            (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID)) {
            return true;
        }
    }
    return false;
}

OutputCountRefresher::Counts
OutputCountRefresher::fetchShots(ReadOnlyDatabase db, const std::optional<std::vector<ShotID>>& shots) const {
    if (m_shot && !shots) {
        // A shot that is not there fails as the query's own fetch does, without its count.
        find<Keelstone::Shot>(db, DatabaseValue(*m_shot));
    }
    // Only outputs of files of named shots: those files lead, through their shot's index,
    // to their outputs, where the left join would read every output of the document. The
    // unary plus keeps the planner off the pattern's index, which holds every file's output.
    const bool namedShotsOnly = m_shot || (shots && std::none_of(shots->begin(), shots->end(),
                                                                 [](const ShotID& shot) { return !shot; }));
    QStringList conditions;
    StatementArguments arguments;
    if (m_processed) {
        conditions << QStringLiteral("\"outputFile\".\"fileExists\" = 1");
    }
    if (m_pattern) {
        conditions << (namedShotsOnly ? QStringLiteral("+\"outputFile\".\"matchingPatternId\" = ?")
                                      : QStringLiteral("\"outputFile\".\"matchingPatternId\" = ?"));
        arguments.append(DatabaseValue(*m_pattern));
    }
    if (m_shot) {
        conditions << QStringLiteral("\"captureFile\".\"shotlistId\" = ?");
        arguments.append(DatabaseValue(*m_shot));
    }
    if (shots) {
        conditions << shotCondition(QStringLiteral("\"captureFile\".\"shotlistId\""), *shots);
    }
    // An output without a capture file counts for no shot, as without a shot it counts.
    QString sql =
        QStringLiteral("SELECT \"captureFile\".\"shotlistId\" AS \"shot\", COUNT(*) AS \"count\" FROM "
                       "\"outputFile\" %1 \"captureFile\" ON \"captureFile\".\"id\" = "
                       "\"outputFile\".\"captureFileId\"")
            .arg(namedShotsOnly ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" GROUP BY \"shot\"");
    return countsByShot(db, sql, arguments);
}

} // namespace Tessery
