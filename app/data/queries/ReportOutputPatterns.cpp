#include "app/data/queries/ReportOutputPatterns.h"

namespace Tessery {

// Reads every matching pattern marked as an output, ordered by id, in one fetch.
std::vector<Keelstone::MatchingPattern> reportOutputPatterns(Platform::Sql::ReadOnlyDatabase db) {
    return Keelstone::MatchingPattern::filterIsOutput(true).order(QStringLiteral("id")).fetchAll(db);
}

} // namespace Tessery
