#include "app/data/queries/ShotlistCountsRefresher.h"

namespace Tessery {

using namespace Platform::Sql;

std::vector<FollowedRows> ShotlistCountsRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {QStringLiteral("status")}}, {QStringLiteral("captureFile"), {}}};
}

ShotlistCountsRefresher::Value ShotlistCountsRefresher::fetch(Database& db) {
    m_counts = Keelstone::ShotlistCounts::find(db);
    return *m_counts;
}

std::optional<ShotlistCountsRefresher::Value>
ShotlistCountsRefresher::refresh(Database&, const std::vector<RowChange>& changes) {
    if (!m_counts) {
        return std::nullopt;
    }
    for (const RowChange& change : changes) {
        if (change.table != QLatin1String("shotlist")) {
            continue;
        }
        // A status written as it was counts the same; a rolled back write is still
        // listed with the values it wrote, so it leads to a read too.
        if (change.kind != RowChange::Kind::update ||
            change.valueBefore(QStringLiteral("status")) != change.valueAfter(QStringLiteral("status"))) {
            return std::nullopt;
        }
    }
    return m_counts;
}

} // namespace Tessery
