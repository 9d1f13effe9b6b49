/*
 * Keeps the shotlist overview current between commits. fetch reads the report's output patterns
 * and every shot row, and stores each row with its sort key. refresh turns a commit's row changes
 * into the ids of the shots they touched, rereads only those shots with the same patterns and sort
 * order, and splices them into their places. It returns nullopt, asking for a full fetch, before
 * the first fetch or when too many shots or files changed.
 */
#include "app/data/ShotInfoRefresher.h"

#include "app/data/ChangedIDs.h"
#include "app/data/IDList.h"
#include "app/data/ReportOutputPatterns.h"
#include "app/data/ShotInfoQuery.h"

#include <QSet>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::ShotInfo;

namespace {

// Past these, reading everything again is as quick as finding the shots.
constexpr std::size_t maximumChangedShots = 200;
constexpr std::size_t maximumChangedFiles = 5000;

} // namespace

ShotInfoRefresher::ShotInfoRefresher(const ShotInfoQuery& query)
    : m_sortOrder(query.sortOrder)
    , m_rows(sortTerms(query.sortOrder)) {}

std::vector<FollowedRows> ShotInfoRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

ShotInfoRefresher::Value ShotInfoRefresher::fetch(Database& db) {
    // The patterns are kept so that refresh rereads changed shots with the same patterns the full
    // fetch used.
    m_outputPatterns = reportOutputPatterns(db);
    auto [rows, keys] = recordsAndKeys<ShotInfo>(
        ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, std::nullopt), m_rows.terms());
    return m_rows.reset(std::move(rows), std::move(keys)).toVector();
}

std::optional<std::vector<std::int64_t>>
ShotInfoRefresher::changedShots(Database& db, const std::vector<RowChange>& changes) const {
    QSet<std::int64_t> shots;
    QSet<std::int64_t> files;
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("shotlist")) {
            // A shot's row change names its id before and after, so a renumbered shot loses its
            // old row and gains its new one.
            shots << change.rowID << change.oldRowID;
        } else if (change.table == QLatin1String("capturefile")) {
            addReferencedIDs(change, QStringLiteral("shotlistId"), shots);
        } else if (change.table == QLatin1String("outputfile")) {
            addReferencedIDs(change, QStringLiteral("captureFileId"), files);
        }
        if (std::size_t(shots.size()) > maximumChangedShots ||
            std::size_t(files.size()) > maximumChangedFiles) {
            return std::nullopt;
        }
    }
    // A capture file gone in the commit is not found here; its own removal already named its shot
    // above.
    if (!files.isEmpty()) {
        // An output counts for the shot its file belongs to now; a file that moved
        // between shots named both above.
        const auto owners = db.fetchValues<std::int64_t>(
            QStringLiteral("SELECT DISTINCT shotlistId FROM captureFile WHERE shotlistId IS NOT NULL AND ") +
            idInList(QStringLiteral("id"), std::vector<std::int64_t>(files.begin(), files.end())));
        for (const std::int64_t shot : owners) {
            shots << shot;
        }
    }
    // Sorted because splice looks the ids up by binary search.
    std::vector<std::int64_t> sorted(shots.begin(), shots.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<ShotInfoRefresher::Value> ShotInfoRefresher::refresh(Database& db,
                                                                   const std::vector<RowChange>& changes) {
    if (!m_rows.isSet()) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::int64_t>> changed = changedShots(db, changes);
    // The owner lookup can add shots past the limit checked in changedShots, so it is checked
    // again here.
    if (!changed || changed->size() > maximumChangedShots) {
        return std::nullopt;
    }
    const std::vector<std::int64_t>& shots = *changed;
    if (shots.empty()) {
        // Only unassigned files changed: nothing the overview shows.
        return m_rows.snapshot().toVector();
    }
    // Returns only those shots that still exist, in the overview's order, which is the order
    // splice needs to place them.
    auto [rows, keys] = recordsAndKeys<ShotInfo>(
        ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, shots), m_rows.terms());
    return m_rows.splice(shots, std::move(rows), std::move(keys)).toVector();
}

} // namespace Tessery
