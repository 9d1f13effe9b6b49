#include "app/data/queries/CaptureFileShotQuery.h"

#include "app/data/queries/IDList.h"
#include "app/data/queries/ReportOutputPatterns.h"

#include <algorithm>

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

bool CaptureFileShotQuery::limitsRows() const {
    return limit && !missingOutputOnly &&
           std::none_of(
               sortOrder.begin(), sortOrder.end(),
               [](const CaptureFileStatusComparator& comparator) { return comparator.column.isDynamic; });
}

std::vector<Row>
CaptureFileShotQuery::fetchRows(ReadOnlyDatabase db, const std::vector<MatchingPattern>& outputPatterns,
                                const std::optional<std::vector<std::int64_t>>& files) const {
    CaptureFileStatusRequest request = CaptureFile::fileStatus(outputPatterns);
    // Files equal under the sort order keep the order of their ids, so that a row read
    // again on its own goes back to the place a full fetch gives it.
    QString ordering = orderingTerms(sortOrder, request.table());
    if (!ordering.isEmpty()) {
        ordering += QStringLiteral(", ");
    }
    const QString id = request.qualified(QStringLiteral("id"));
    request = request.order(ordering + id);
    if (shotID) {
        request = request.filterShot(shotID);
    }
    if (missingOutputOnly) {
        request = request.filterOutputExists(false);
    }
    if (files) {
        // Paths are unique, so grouping by id groups alike and reads only these files.
        request = request.filter(idInList(id, *files)).group(id);
    } else if (limitsRows()) {
        // The first files are chosen from the files alone, before any output is joined:
        // the sort terms name only the files' own columns.
        QString first = QStringLiteral("SELECT %1 FROM %2").arg(id, quoteIdentifier(request.table()));
        if (shotID) {
            first += QStringLiteral(" WHERE %1 = %2")
                         .arg(request.qualified(QStringLiteral("shotlistId")), QString::number(*shotID));
        }
        first +=
            QStringLiteral(" ORDER BY %1%2 LIMIT %3").arg(ordering, id, QString::number(std::max(*limit, 0)));
        request = request.filter(QStringLiteral("%1 IN (%2)").arg(id, first));
    }
    return request.fetchRows(db);
}

std::vector<CaptureFileStatus>
CaptureFileShotQuery::fetch(ReadOnlyDatabase db, const std::vector<MatchingPattern>& outputPatterns) const {
    std::vector<CaptureFileStatus> rows;
    for (const Row& row : fetchRows(db, outputPatterns, std::nullopt)) {
        rows.push_back(CaptureFileStatus::fromRow(row));
    }
    return rows;
}

CaptureFileShotQuery::Value CaptureFileShotQuery::fetch(ReadOnlyDatabase db) const {
    return Value(fetch(db, reportOutputPatterns(db)));
}

} // namespace Tessery
