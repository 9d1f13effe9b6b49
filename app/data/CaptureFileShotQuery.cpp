#include "app/data/CaptureFileShotQuery.h"

#include "app/data/IDList.h"
#include "app/data/ReportOutputPatterns.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

std::vector<Row>
CaptureFileShotQuery::fetchRows(Database& db, const std::vector<MatchingPattern>& outputPatterns,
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
    }
    return request.fetchRows(db);
}

std::vector<CaptureFileStatus>
CaptureFileShotQuery::fetch(Database& db, const std::vector<MatchingPattern>& outputPatterns) const {
    std::vector<CaptureFileStatus> rows;
    for (const Row& row : fetchRows(db, outputPatterns, std::nullopt)) {
        rows.push_back(CaptureFileStatus::fromRow(row));
    }
    return rows;
}

CaptureFileShotQuery::Value CaptureFileShotQuery::fetch(Database& db) const {
    return Value(fetch(db, reportOutputPatterns(db)));
}

} // namespace Tessery
