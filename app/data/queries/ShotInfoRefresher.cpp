/*
 * Keeps one observation's shotlist overview current between commits. fetch reads every shot with
 * its texts as shown, resets the sorted rows, and remembers the output patterns it read, so later
 * refreshes count the same pattern columns. refresh works out which shots a commit touched, reads
 * only those again through ShotInfoQuery::fetchRows and splices them into place. It returns
 * nullopt before the first fetch, when changedShots gives nothing, or when too many shots changed;
 * the caller then fetches in full.
 */
#include "app/data/queries/ShotInfoRefresher.h"

#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/ReportOutputPatterns.h"
#include "app/data/queries/ShotInfoQuery.h"

#include <QSet>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::ShotInfo;

namespace {

// The records of rows read with the texts shown, and their sort keys, which are what the
// request ordered by.
std::pair<std::vector<ShotInfo>, std::vector<SortKey>>
shownRecordsAndKeys(const std::vector<Row>& fetched, const std::vector<SortTerm>& terms) {
    // The keys come from the fetched rows before showTexts cuts them, so they hold the result
    // columns the SQL ordered by (orderedText), not the shown text with its cut mark.
    auto result = recordsAndKeys<ShotInfo>(fetched, terms);
    for (ShotInfo& info : result.first) {
        ShownText::showTexts(info.shot);
    }
    return result;
}

} // namespace

ShotInfoRefresher::ShotInfoRefresher(const ShotInfoQuery& query)
    : m_sortOrder(query.sortOrder)
    , m_rows(sortTerms(query.sortOrder)) {}

std::vector<FollowedRows> ShotInfoRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

ShotInfoRefresher::Value ShotInfoRefresher::fetch(ReadOnlyDatabase db) {
    // Kept for refresh, which must read the same pattern columns in the same positions as this
    // full fetch.
    m_outputPatterns = reportOutputPatterns(db);
    auto [rows, keys] = shownRecordsAndKeys(
        ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, std::nullopt, Texts::shown),
        m_rows.terms());
    return m_rows.reset(std::move(rows), std::move(keys));
}

std::optional<std::vector<std::int64_t>>
ShotInfoRefresher::touchedShots(ReadOnlyDatabase db, const std::vector<RowChange>& changes) const {
    std::optional<ChangedShots> changed = changedShots(db, changes);
    if (!changed) {
        return std::nullopt;
    }
    // A change to a shot's own row adds both its new and its old id, so a shot whose id changed is
    // also taken out of its old place.
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("shotlist")) {
            changed->shots << change.rowID << change.oldRowID;
        }
    }
    // Ascending, because SortedRows::splice binary-searches the ids.
    std::vector<std::int64_t> sorted(changed->shots.begin(), changed->shots.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<ShotInfoRefresher::Value> ShotInfoRefresher::refresh(ReadOnlyDatabase db,
                                                                   const std::vector<RowChange>& changes) {
    if (!m_rows.isSet()) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::int64_t>> changed = touchedShots(db, changes);
    // Past the limit, nullopt makes the observation fetch everything again.
    if (!changed || std::ssize(*changed) > maximumChangedShots) {
        return std::nullopt;
    }
    const std::vector<std::int64_t>& shots = *changed;
    if (shots.empty()) {
        // Only unassigned files changed: nothing the overview shows.
        return m_rows.snapshot();
    }
    auto [rows, keys] = shownRecordsAndKeys(
        ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, shots, Texts::shown), m_rows.terms());
    // Touched ids that no longer come back from the read (deleted shots) are dropped from the list
    // by the splice.
    return m_rows.splice(shots, std::move(rows), std::move(keys));
}

} // namespace Tessery
