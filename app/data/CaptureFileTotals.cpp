/*
 * Keeps per-shot totals of capture files (file count, summed size, colour-tag counts and
 * star-rating counts), each read as one GROUP BY "shotlistId" row, and returns their sum. `fetch`
 * reads every group in the scope and caches them in a map keyed by shot id, with the absent id
 * standing for unassigned files. `refresh` then takes committed row changes, collects the shot ids
 * whose files moved, re-reads only those groups and swaps them into the cache. It gives nullopt
 * before any successful `fetch`, or when more shots changed than `maximumChangedShots` allows.
 */
#include "app/data/CaptureFileTotals.h"

#include "app/data/ChangedIDs.h"
#include "app/data/IDList.h"
#include "session_core/database/ColorTag.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::ColorTag;

namespace {

// Past this, reading every file again is as quick as reading the shots' files.
constexpr std::size_t maximumChangedShots = 200;

// "shotlistId, how many, size, the eight tags, the six ratings" of a group of files.
const QString& totalsColumns() {
    // Built once; the column names given here are the names that `fetchShots` and the counts'
    // `fromRow` read back.
    static const QString columns = [] {
        QStringList list{QStringLiteral("\"shotlistId\""), QStringLiteral("COUNT(*) AS \"count\""),
                         QStringLiteral("TOTAL(\"fileSize\") AS \"fileSize\"")};
        for (const ColorTag tag : Keelstone::allColorTags) {
            list << QStringLiteral("TOTAL(\"colorTag\" = %1) AS %2")
                        .arg(Keelstone::rawValue(tag))
                        .arg(quoteIdentifier(Keelstone::description(tag)));
        }
        for (int rating = 0; rating <= 5; ++rating) {
            // Rating 4, for example, adds TOTAL("starRating" = 4) AS "4"; the loop makes six
            // columns, 0 through 5.
            list << QStringLiteral("TOTAL(\"starRating\" = %1) AS \"%1\"").arg(QLatin1Char('0' + rating));
        }
        return list.join(QStringLiteral(", "));
    }();
    return columns;
}

// "shotlistId IN (…)" for the ids, "OR shotlistId IS NULL" for an absent one; nullopt
// when the list holds nothing that matches.
std::optional<QString> shotCondition(const std::vector<std::optional<std::int64_t>>& shots) {
    // For example, {3, nullopt, 7} gives "shotlistId" IN (3, 7) OR "shotlistId" IS NULL. An empty
    // list gives nullopt, so `idInList` never sees an empty list.
    std::vector<std::int64_t> ids;
    bool unassigned = false;
    for (const auto& shot : shots) {
        if (shot) {
            ids.push_back(*shot);
        } else {
            unassigned = true;
        }
    }
    QStringList terms;
    if (!ids.empty()) {
        terms << idInList(QStringLiteral("\"shotlistId\""), ids);
    }
    if (unassigned) {
        terms << QStringLiteral("\"shotlistId\" IS NULL");
    }
    // Callers turn nullopt into the false condition "0".
    if (terms.isEmpty()) {
        return std::nullopt;
    }
    return terms.join(QStringLiteral(" OR "));
}

} // namespace

// Adds field by field. The colour tags are rebuilt in member order (none to purple), so this list
// must follow the struct's order.
CaptureFileTotals& CaptureFileTotals::operator+=(const CaptureFileTotals& other) {
    count += other.count;
    fileSize += other.fileSize;
    colorTags = {colorTags.none + other.colorTags.none,     colorTags.red + other.colorTags.red,
                 colorTags.orange + other.colorTags.orange, colorTags.yellow + other.colorTags.yellow,
                 colorTags.green + other.colorTags.green,   colorTags.blue + other.colorTags.blue,
                 colorTags.pink + other.colorTags.pink,     colorTags.purple + other.colorTags.purple};
    starRatings.zero += other.starRatings.zero;
    starRatings.one += other.starRatings.one;
    starRatings.two += other.starRatings.two;
    starRatings.three += other.starRatings.three;
    starRatings.four += other.starRatings.four;
    starRatings.five += other.starRatings.five;
    return *this;
}

CaptureFileTotalsRefresher::CaptureFileTotalsRefresher(Scope scope, std::vector<ShotID> shots)
    : m_scope(scope)
    , m_shots(std::move(shots)) {}

// Only the captureFile table's "shotlistId" column is followed, so changes to other columns or
// tables are not reported here.
std::vector<FollowedRows> CaptureFileTotalsRefresher::followedRows() {
    return {{QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}}};
}

bool CaptureFileTotalsRefresher::inScope(const ShotID& shot) const {
    // In `listedShots`, an absent entry in the list never matches, as the header's rule states.
    switch (m_scope) {
    case Scope::allFiles:
        return true;
    case Scope::assignedFiles:
        return shot.has_value();
    case Scope::unassignedFiles:
        return !shot.has_value();
    case Scope::listedShots:
        return shot && std::find(m_shots.begin(), m_shots.end(), shot) != m_shots.end();
    }
    // Reached only by a value outside the enumeration.
    return false;
}

std::map<CaptureFileTotalsRefresher::ShotID, CaptureFileTotals>
CaptureFileTotalsRefresher::fetchShots(Database& db, const std::optional<std::vector<ShotID>>& shots) const {
    // Each condition is wrapped in parentheses and ANDed, so the OR inside `shotCondition` cannot
    // spread. For example, `assignedFiles` with shots {4} gives WHERE ("shotlistId" IS NOT NULL)
    // AND ("shotlistId" IN (4)).
    std::vector<QString> conditions;
    switch (m_scope) {
    case Scope::allFiles:
        break;
    case Scope::assignedFiles:
        conditions.push_back(QStringLiteral("\"shotlistId\" IS NOT NULL"));
        break;
    case Scope::unassignedFiles:
        conditions.push_back(QStringLiteral("\"shotlistId\" IS NULL"));
        break;
    case Scope::listedShots: {
        std::vector<ShotID> listed;
        std::copy_if(m_shots.begin(), m_shots.end(), std::back_inserter(listed),
                     [](const ShotID& shot) { return shot.has_value(); });
        const std::optional<QString> condition = shotCondition(listed);
        if (!condition) {
            // The table is read all the same, so that the observation follows it.
            conditions.push_back(QStringLiteral("0"));
        } else {
            conditions.push_back(*condition);
        }
        break;
    }
    }
    if (shots) {
        const std::optional<QString> condition = shotCondition(*shots);
        // A given but empty list matches nothing, whereas nullopt reads every group in the scope.
        conditions.push_back(condition ? *condition : QStringLiteral("0"));
    }
    QString sql = QStringLiteral("SELECT %1 FROM \"captureFile\"").arg(totalsColumns());
    for (std::size_t index = 0; index < conditions.size(); ++index) {
        sql += (index == 0 ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + conditions[index] +
               QLatin1Char(')');
    }
    sql += QStringLiteral(" GROUP BY \"shotlistId\"");
    std::map<ShotID, CaptureFileTotals> totals;
    // Each row is one shot, and the NULL group becomes the nullopt key.
    for (const Row& row : db.fetchAll(sql)) {
        CaptureFileTotals shot;
        shot.count = row.get<std::int64_t>(u"count");
        shot.fileSize = row.get<std::int64_t>(u"fileSize");
        shot.colorTags = ColorTagCounts::fromRow(row);
        shot.starRatings = StarRatingCounts::fromRow(row);
        totals.emplace(row.get<std::optional<std::int64_t>>(u"shotlistId"), shot);
    }
    return totals;
}

// Needs `m_totals` to hold a map; `refresh` checks this before it calls here, and `fetch` fills
// it.
CaptureFileTotals CaptureFileTotalsRefresher::sum() const {
    CaptureFileTotals total;
    for (const auto& [shot, totals] : *m_totals) {
        total += totals;
    }
    return total;
}

CaptureFileTotals CaptureFileTotalsRefresher::fetch(Database& db) {
    // Cleared first, so that if `fetchShots` throws, no old totals remain and `refresh` answers
    // nullopt until a fetch succeeds.
    m_totals.reset();
    m_totals = fetchShots(db, std::nullopt);
    return sum();
}

std::optional<CaptureFileTotals> CaptureFileTotalsRefresher::refresh(Database& db,
                                                                     const std::vector<RowChange>& changes) {
    // Nothing cached yet, so a partial read would have nothing to patch.
    if (!m_totals) {
        return std::nullopt;
    }
    QSet<std::int64_t> ids;
    bool unassigned = false;
    for (const RowChange& change : changes) {
        // Other tables are skipped, since only capture-file rows feed these totals.
        if (change.table != QLatin1String("capturefile")) {
            continue;
        }
        // A side without a shot id is a file without a shot, unless the change has no
        // such side (an insert has no before, a removal no after).
        const auto note = [&](const std::optional<DatabaseValue>& value, bool present) {
            if (!present) {
                return;
            }
            const auto* id = value ? std::get_if<std::int64_t>(&value->storage()) : nullptr;
            if (id) {
                ids << *id;
            } else {
                unassigned = true;
            }
        };
        // An update that moves a file from shot 2 to shot 5 notes both 2 (before) and 5 (after),
        // because both groups change.
        note(change.valueBefore(QStringLiteral("shotlistId")), change.kind != RowChange::Kind::insert);
        note(change.valueAfter(QStringLiteral("shotlistId")), change.kind != RowChange::Kind::remove);
        // Checked after each change, so a large batch stops as soon as it passes 200 distinct
        // shots.
        if (std::size_t(ids.size()) > maximumChangedShots) {
            return std::nullopt;
        }
    }
    std::vector<ShotID> touched;
    for (const std::int64_t id : ids) {
        // Shots outside the scope are left out, because the cache holds no group for them.
        if (inScope(id)) {
            touched.emplace_back(id);
        }
    }
    if (unassigned && inScope(std::nullopt)) {
        touched.emplace_back(std::nullopt);
    }
    // No changed group lies in the scope, so the cached sum still holds.
    if (touched.empty()) {
        return sum();
    }
    // Read before anything changes: a failure leaves the totals as they were.
    std::map<ShotID, CaptureFileTotals> fresh = fetchShots(db, touched);
    // `std::map::merge` keeps existing keys, so old groups must be erased first. A shot whose
    // files all left has no fresh row, so erasing it also drops that group.
    for (const ShotID& shot : touched) {
        m_totals->erase(shot);
    }
    m_totals->merge(fresh);
    return sum();
}

} // namespace Tessery
