/*
 * Sums capture files per shot and keeps those sums between commits. fetchShots runs one grouped
 * query over captureFile, bounded by the scope and optionally by a list of shots. It gives a map
 * from shot to totals, with the absent id standing for the unassigned files. fetch fills m_totals
 * with every shot in scope. refresh asks changedShots which shots' files a commit changed, keeps
 * those in scope, and reads only them again. It returns null before any fetch or when too many
 * shots changed.
 */
#include "app/data/queries/CaptureFileTotals.h"

#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/IDList.h"
#include "session_core/database/ColorTag.h"

#include <QStringList>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::ColorTag;

namespace {

// "shotlistId, how many, size, the eight tags, the six ratings" of a group of files.
const QString& totalsColumns() {
    // The select list is built once, on the first call, and reused by every query.
    static const QString columns = [] {
        QStringList list{QStringLiteral("\"shotlistId\""), QStringLiteral("COUNT(*) AS \"count\""),
                         QStringLiteral("TOTAL(\"fileSize\") AS \"fileSize\"")};
        // There is one column per tag, named by the tag's description, that sums the 0-or-1
        // comparison of colorTag with the tag's raw value.
        for (const ColorTag tag : Keelstone::allColorTags) {
            list << QStringLiteral("TOTAL(\"colorTag\" = %1) AS %2")
                        .arg(Keelstone::rawValue(tag))
                        .arg(quoteIdentifier(Keelstone::description(tag)));
        }
        // The columns are named "0" to "5". A file rated 7 adds 1 to count and nothing to any
        // rating column.
        for (int rating = 0; rating <= 5; ++rating) {
            // Adding rating to '0' gives its digit: rating 3 gives TOTAL("starRating" = 3) AS "3".
            list << QStringLiteral("TOTAL(\"starRating\" = %1) AS \"%1\"").arg(QLatin1Char('0' + rating));
        }
        return list.join(QStringLiteral(", "));
    }();
    return columns;
}

} // namespace

CaptureFileTotals& CaptureFileTotals::operator+=(const CaptureFileTotals& other) {
    count += other.count;
    fileSize += other.fileSize;
    // The colour tags are added field by field, in member order from none to purple.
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

std::vector<FollowedRows> CaptureFileTotalsRefresher::followedRows() {
    return {{QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}}};
}

bool CaptureFileTotalsRefresher::inScope(const ShotID& shot) const {
    switch (m_scope) {
    case Scope::allFiles:
        return true;
    case Scope::unassignedFiles:
        return !shot.has_value();
    case Scope::listedShotsAndUnassigned:
        // The unassigned files are always in scope here. An absent id in m_shots adds nothing,
        // since the absent case is already taken.
        return !shot || std::find(m_shots.begin(), m_shots.end(), shot) != m_shots.end();
    }
    // This is reached only when m_scope holds a value outside the three enumerators.
    return false;
}

std::map<CaptureFileTotalsRefresher::ShotID, CaptureFileTotals>
CaptureFileTotalsRefresher::fetchShots(ReadOnlyDatabase db,
                                       const std::optional<std::vector<ShotID>>& shots) const {
    std::vector<QString> conditions;
    switch (m_scope) {
    case Scope::allFiles:
        break;
    case Scope::unassignedFiles:
        conditions.push_back(QStringLiteral("\"shotlistId\" IS NULL"));
        break;
    case Scope::listedShotsAndUnassigned: {
        // The list starts with the absent id, for the unassigned files, and takes only the present
        // ids of m_shots.
        std::vector<ShotID> listed{std::nullopt};
        std::copy_if(m_shots.begin(), m_shots.end(), std::back_inserter(listed),
                     [](const ShotID& shot) { return shot.has_value(); });
        // Never empty: the unassigned files are always in it.
        conditions.push_back(*shotInList(QStringLiteral("\"shotlistId\""), listed));
        break;
    }
    }
    if (shots) {
        const std::optional<QString> condition = shotInList(QStringLiteral("\"shotlistId\""), *shots);
        // When shotInList gives no condition, "0" matches no file, so the read comes back empty
        // instead of widening to every shot.
        conditions.push_back(condition ? *condition : QStringLiteral("0"));
    }
    QString sql = QStringLiteral("SELECT %1 FROM \"captureFile\"").arg(totalsColumns());
    // The conditions are joined with AND, each in parentheses: a scope condition and a shots
    // condition give WHERE (scope) AND (shots).
    for (std::size_t index = 0; index < conditions.size(); ++index) {
        sql += (index == 0 ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + conditions[index] +
               QLatin1Char(')');
    }
    // Files with a NULL shotlistId form their own group, which becomes the nullopt key below.
    sql += QStringLiteral(" GROUP BY \"shotlistId\"");
    std::map<ShotID, CaptureFileTotals> totals;
    for (const Row& row : fetchAll(db, sql)) {
        CaptureFileTotals shot;
        shot.count = row.get<std::int64_t>(u"count");
        shot.fileSize = row.get<std::int64_t>(u"fileSize");
        shot.colorTags = ColorTagCounts::fromRow(row);
        shot.starRatings = StarRatingCounts::fromRow(row);
        totals.emplace(row.get<std::optional<std::int64_t>>(u"shotlistId"), shot);
    }
    return totals;
}

const CaptureFileTotalsRefresher::Sums& CaptureFileTotalsRefresher::fetch(ReadOnlyDatabase db) {
    m_totals.reset();
    m_totals.set(fetchShots(db, std::nullopt));
    return m_totals;
}

const CaptureFileTotalsRefresher::Sums*
CaptureFileTotalsRefresher::refresh(ReadOnlyDatabase db, const std::vector<RowChange>& changes) {
    if (!m_totals.isSet()) {
        return nullptr;
    }
    // Only file changes matter, because these totals count files and follow only captureFile's
    // shotlistId.
    const std::optional<ChangedShots> changed = changedShots(db, changes, ChangesOf::files);
    if (!changed) {
        return nullptr;
    }
    // The touched list keeps only shots in scope. Under allFiles, a commit moving a file from shot
    // 3 to shot 8 gives 3 and 8, with the absent id appended last when unassigned files changed.
    const std::vector<ShotID> touched =
        changed->touched([this](const ShotID& shot) { return inScope(shot); });
    // When no touched shot is in scope, the totals are returned as they stand.
    if (!touched.empty()) {
        // Read before anything changes: a failure leaves the totals as they were.
        m_totals.replace(touched, fetchShots(db, touched));
    }
    return &m_totals;
}

} // namespace Tessery
