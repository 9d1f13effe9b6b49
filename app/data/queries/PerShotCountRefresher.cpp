/*
 * Keeps a count as per-shot counts between commits. `fetch` reads every shot. `refresh` reuses the
 * kept counts and reads again only the shots the commit touched and the derived refresher counts,
 * or returns nullopt to ask for a full fetch.
 */
#include "app/data/queries/PerShotCountRefresher.h"

#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/IDList.h"

namespace Tessery {

using namespace Platform::Sql;

PerShotCountRefresher::Value PerShotCountRefresher::fetch(ReadOnlyDatabase db) {
    // Reset first: if `fetchShots` throws, the counts stay unset, so the next refresh asks for a
    // full fetch instead of using stale counts.
    m_counts.reset();
    m_counts.set(fetchShots(db, std::nullopt));
    return m_counts.sum();
}

std::optional<PerShotCountRefresher::Value>
PerShotCountRefresher::refresh(ReadOnlyDatabase db, const std::vector<RowChange>& changes) {
    if (!m_counts.isSet() || needsFullFetch(changes)) {
        return std::nullopt;
    }
    const std::optional<ChangedShots> changed = changedShots(db, changes);
    if (!changed) {
        return std::nullopt;
    }
    const std::vector<ShotID> touched = changed->touched([this](const ShotID& shot) { return counts(shot); });
    if (touched.empty()) {
        // No counted shot changed, so the kept total stands.
        return m_counts.sum();
    }
    // A touched shot with no rows in the fresh counts drops out, adding zero.
    m_counts.replace(touched, fetchShots(db, touched));
    return m_counts.sum();
}

QString PerShotCountRefresher::shotCondition(const QString& column, const std::vector<ShotID>& shots) {
    const std::optional<QString> listed = shotInList(column, shots);
    // When `shotInList` gives nothing, the condition is SQL 0 (false), so no row matches.
    return listed ? QLatin1Char('(') + *listed + QLatin1Char(')') : QStringLiteral("0");
}

PerShotCountRefresher::Counts PerShotCountRefresher::countsByShot(ReadOnlyDatabase db, const QString& sql,
                                                                  const StatementArguments& arguments) {
    Counts counts;
    for (const Row& row : fetchAll(db, sql, arguments)) {
        // The shot is read as optional: files without a shot come back as NULL.
        counts.emplace(row.get<std::optional<std::int64_t>>(u"shot"), row.get<std::int64_t>(u"count"));
    }
    return counts;
}

} // namespace Tessery
