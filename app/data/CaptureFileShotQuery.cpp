#include "app/data/CaptureFileShotQuery.h"

#include "app/data/ReportOutputPatterns.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

CaptureFileShotQuery::Value
CaptureFileShotQuery::fetch(Database& db, const std::vector<MatchingPattern>& outputPatterns) const {
    CaptureFileStatusRequest request = CaptureFile::fileStatus(outputPatterns);
    request = request.order(orderingTerms(sortOrder, request.table()));
    if (shotID) {
        request = request.filterShot(shotID);
    }
    if (missingOutputOnly) {
        request = request.filterOutputExists(false);
    }
    return request.fetchAll(db);
}

CaptureFileShotQuery::Value CaptureFileShotQuery::fetch(Database& db) const {
    return fetch(db, reportOutputPatterns(db));
}

} // namespace Tessery
