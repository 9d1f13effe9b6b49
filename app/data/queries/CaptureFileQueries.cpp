/*
 * Runs the read queries behind capture file lists and totals: files without a shot together with
 * their shot names, sums of counts, sizes, colour tags and ratings, and the count of assigned
 * files lacking an output. CaptureFileTotalsQuery can also build its figures from per-shot sums
 * kept by a refresher, choosing the scope from whether shots were listed.
 */
#include "app/data/queries/CaptureFileQueries.h"

#include "session_core/database/ColorTag.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

namespace {

// The request over every capture file, or over those of `shots` when it is not empty.
CaptureFileRequest filesOf(const ShotIDs& shots) {
    return shots.empty() ? CaptureFile::all() : CaptureFile::all().filterShots(shots);
}

// The single row of a request, or none.
std::optional<Row> singleRow(ReadOnlyDatabase db, const CaptureFileRequest& request) {
    return fetchOne(db, request.sql(), request.arguments());
}

} // namespace

CaptureFileUnassignedShots::Value CaptureFileUnassignedShots::fetch(ReadOnlyDatabase db) const {
    // The left join supplies the name and nickname columns that CaptureFileInfo reads. With only
    // shotless files left, both come out NULL.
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

CaptureFileTotalsQuery::Value CaptureFileTotalsQuery::fetch(ReadOnlyDatabase db) const {
    // TOTAL over a comparison adds 1 for each matching row, so each of these columns is a count.
    // TOTAL gives 0.0 rather than NULL when no row matches.
    QStringList columns{QStringLiteral("COUNT(*) AS \"count\""),
                        QStringLiteral("TOTAL(\"captureFile\".\"fileSize\") AS \"fileSize\""),
                        QStringLiteral("TOTAL(\"captureFile\".\"shotlistId\" IS NOT NULL) AS \"assigned\"")};
    // Each tag's column is aliased by its description, quoted as an identifier.
    for (const ColorTag tag : allColorTags) {
        columns << QStringLiteral("TOTAL(\"captureFile\".\"colorTag\" = %1) AS %2")
                       .arg(rawValue(tag))
                       .arg(quoteIdentifier(description(tag)));
    }
    for (int rating = 0; rating <= 5; ++rating) {
        // Plain ASCII digits, whatever the locale writes.
        columns << QStringLiteral("TOTAL(\"captureFile\".\"starRating\" = %1) AS \"%1\"")
                       .arg(QLatin1Char('0' + rating));
    }
    Value figures;
    if (const auto row = singleRow(db, filesOf(shots).select(columns.join(QStringLiteral(", "))))) {
        figures.files.count = row->get<std::int64_t>(u"count");
        figures.files.fileSize = row->get<std::int64_t>(u"fileSize");
        figures.files.colorTags = ColorTagCounts::fromRow(*row);
        figures.files.starRatings = StarRatingCounts::fromRow(*row);
        figures.assignedCount = row->get<std::int64_t>(u"assigned");
    }
    // Counted over all files, not only those of the listed shots.
    figures.unassignedCount = CaptureFileUnassignedShotCount{}.fetch(db);
    return figures;
}

CaptureFileMissingOutputCount::Value CaptureFileMissingOutputCount::fetch(ReadOnlyDatabase db) const {
    // Files with a shot but no output, grouped by path so each path counts once however many
    // joined rows it yields.
    const CaptureFileRequest paths = CaptureFile::all()
                                         .select(QStringLiteral("\"captureFile\".\"path\""))
                                         .joiningOutputFiles()
                                         .filterShotIsNull(false)
                                         .filterOutputExists(false)
                                         .group(CaptureFileColumn::path);
    return paths.fetchCount(db);
}

CaptureFileUnassignedShotCount::Value CaptureFileUnassignedShotCount::fetch(ReadOnlyDatabase db) const {
    return CaptureFile::all().filterShotIsNull(true).fetchCount(db);
}

CaptureFileTotalsRefresher::Scope CaptureFileTotalsQuery::totalsScope() const {
    using Scope = CaptureFileTotalsRefresher::Scope;
    return shots.empty() ? Scope::allFiles : Scope::listedShotsAndUnassigned;
}

CaptureFileFigures CaptureFileTotalsQuery::fromTotals(const CaptureFileTotalsRefresher::Sums& totals) const {
    CaptureFileFigures figures;
    // The unassigned files' sums are read under the empty shot id.
    const CaptureFileTotals unassigned = totals.of(std::nullopt);
    figures.unassignedCount = unassigned.count;
    if (shots.empty()) {
        figures.files = totals.sum();
        // Example: 10 files in all, 3 of them unassigned, gives 7 assigned.
        figures.assignedCount = figures.files.count - unassigned.count;
    } else {
        // Beside the listed shots the unassigned files are kept for their count alone.
        figures.files =
            totals.sum([](const CaptureFileTotalsRefresher::ShotID& shot) { return shot.has_value(); });
        // Every summed file belongs to a listed shot, so all of them are assigned.
        figures.assignedCount = figures.files.count;
    }
    return figures;
}

} // namespace Tessery
