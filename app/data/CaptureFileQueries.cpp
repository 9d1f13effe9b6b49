/*
 * Builds the SQL requests behind the capture-file counting and listing queries, and the hooks that
 * let their shared totals refresher update them. A `shots` list narrows a request to those shots'
 * files, and an empty list widens it. Counts use `TOTAL` over boolean comparisons, so a group with
 * no files gives 0 instead of NULL. Each totals query gives the refresher a scope and a shot list,
 * and then picks its own field from the cached totals.
 */
#include "app/data/CaptureFileQueries.h"

#include "session_core/database/ColorTag.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

namespace {

// The request over every capture file, or over those of `shots` when it is not empty.
CaptureFileRequest filesOf(const ShotIDs& shots) {
    // Every listed id narrows through `filterShots`, so the empty check is the only way to reach
    // all files.
    return shots.empty() ? CaptureFile::all() : CaptureFile::all().filterShots(shots);
}

// The single row of a request, or none.
std::optional<Row> singleRow(Database& db, const CaptureFileRequest& request) {
    // With no row, the callers below fall back to default (zero) counts.
    return db.fetchOne(request.sql(), request.arguments());
}

// Every file (or, with `assignedOnly`, every assigned file) without a list, else the
// listed shots' files.
CaptureFileTotalsRefresher::Scope scopeOf(const ShotIDs& shots, bool assignedOnly = false) {
    using Scope = CaptureFileTotalsRefresher::Scope;
    // A non-empty list always wins over `assignedOnly`, so file count and file size share the
    // `listedShots` scope there.
    if (!shots.empty()) {
        return Scope::listedShots;
    }
    return assignedOnly ? Scope::assignedFiles : Scope::allFiles;
}

} // namespace

CaptureFileUnassignedShots::Value CaptureFileUnassignedShots::fetch(Database& db) const {
    // The LEFT JOIN keeps each file even though it has no shotlist row, so the name and nickname
    // come back null.
    const CaptureFileRequest request =
        CaptureFile::all()
            .select(QStringLiteral("\"captureFile\".*, \"shotlist\".\"name\" AS \"name\", "
                                   "\"shotlist\".\"nickname\" AS \"nickname\""))
            .joining(QStringLiteral(
                "LEFT JOIN \"shotlist\" ON \"shotlist\".\"id\" = \"captureFile\".\"shotlistId\""))
            .filterShotIsNull(true)
            .orderByPath();
    Value infos;
    for (const Row& row : request.fetchRows(db)) {
        infos.push_back(CaptureFileInfo::fromRow(row));
    }
    return infos;
}

CaptureFileRatingTagQuery::Value CaptureFileRatingTagQuery::fetch(Database& db) const {
    QStringList columns;
    // Six columns named "0" to "5". For example, rating 3 gives TOTAL("captureFile"."starRating" =
    // 3) AS "3".
    for (int rating = 0; rating <= 5; ++rating) {
        // Plain ASCII digits, whatever the locale writes.
        columns << QStringLiteral("TOTAL(\"captureFile\".\"starRating\" = %1) AS \"%1\"")
                       .arg(QLatin1Char('0' + rating));
    }
    const auto row = singleRow(db, filesOf(shots).select(columns.join(QStringLiteral(", "))));
    return row ? StarRatingCounts::fromRow(*row) : StarRatingCounts{};
}

CaptureFileColorTagQuery::Value CaptureFileColorTagQuery::fetch(Database& db) const {
    QStringList columns;
    // One column per colour tag, named by its quoted description and compared with its raw value.
    for (const ColorTag tag : allColorTags) {
        columns << QStringLiteral("TOTAL(\"captureFile\".\"colorTag\" = %1) AS %2")
                       .arg(rawValue(tag))
                       .arg(quoteIdentifier(description(tag)));
    }
    const auto row = singleRow(db, filesOf(shots).select(columns.join(QStringLiteral(", "))));
    return row ? ColorTagCounts::fromRow(*row) : ColorTagCounts{};
}

CaptureFileFileSizeQuery::Value CaptureFileFileSizeQuery::fetch(Database& db) const {
    // No size to sum reads as 0.
    return filesOf(shots).totalFileSize().fetchValue<std::int64_t>(db).value_or(0);
}

CaptureFileFileCountQuery::Value CaptureFileFileCountQuery::fetch(Database& db) const {
    // Unlike the other queries, an empty list here counts only the files that have a shot.
    // `totalsScope` keeps the same rule.
    const CaptureFileRequest request =
        shots.empty() ? CaptureFile::all().filterShotIsNull(false) : filesOf(shots);
    return request.select(QStringLiteral("COUNT(*)")).fetchValue<std::int64_t>(db).value_or(0);
}

CaptureFileMissingOutputCount::Value CaptureFileMissingOutputCount::fetch(Database& db) const {
    // A file joins one row per output file. Grouping by path makes a file with several missing
    // outputs count once.
    const CaptureFileRequest paths = CaptureFile::all()
                                         .select(QStringLiteral("\"captureFile\".\"path\""))
                                         .joiningOutputFiles()
                                         .filterShotIsNull(false)
                                         .filterOutputExists(false)
                                         .group(CaptureFileColumn::path);
    return paths.fetchCount(db);
}

CaptureFileUnassignedShotCount::Value CaptureFileUnassignedShotCount::fetch(Database& db) const {
    return CaptureFile::all().filterShotIsNull(true).fetchCount(db);
}

// The same list as `fetch`, so the cached totals cover the same files.
CaptureFileTotalsRefresher::Scope CaptureFileRatingTagQuery::totalsScope() const {
    return scopeOf(shots);
}
ShotIDs CaptureFileRatingTagQuery::totalsShots() const {
    return shots;
}
// Picks this query's field from totals that the refresher has already summed over the scope.
StarRatingCounts CaptureFileRatingTagQuery::fromTotals(const CaptureFileTotals& totals) {
    return totals.starRatings;
}

CaptureFileTotalsRefresher::Scope CaptureFileColorTagQuery::totalsScope() const {
    return scopeOf(shots);
}
ShotIDs CaptureFileColorTagQuery::totalsShots() const {
    return shots;
}
ColorTagCounts CaptureFileColorTagQuery::fromTotals(const CaptureFileTotals& totals) {
    return totals.colorTags;
}

CaptureFileTotalsRefresher::Scope CaptureFileFileSizeQuery::totalsScope() const {
    return scopeOf(shots);
}
ShotIDs CaptureFileFileSizeQuery::totalsShots() const {
    return shots;
}
std::int64_t CaptureFileFileSizeQuery::fromTotals(const CaptureFileTotals& totals) {
    return totals.fileSize;
}

CaptureFileTotalsRefresher::Scope CaptureFileFileCountQuery::totalsScope() const {
    // `assignedOnly` matches `fetch`: with no list, only files with a shot are counted.
    return scopeOf(shots, true);
}
ShotIDs CaptureFileFileCountQuery::totalsShots() const {
    return shots;
}
std::int64_t CaptureFileFileCountQuery::fromTotals(const CaptureFileTotals& totals) {
    return totals.count;
}

} // namespace Tessery
