/*
 * Builds requests that list each capture file with, per output pattern, a count of missing
 * outputs, and decodes their rows into CaptureFileStatus. fileStatus selects every captureFile
 * column qualified by its table, plus one column per pattern. It left-joins outputFile and groups
 * by path, so each file gives one row. fromRow decodes the captureFile part with
 * CaptureFile::fromRow, then turns each non-NULL column that starts with the output prefix into a
 * flag that is true when its count is 0.
 */
#include "session_core/database/CaptureFileStatus.h"

#include "session_core/database/MatchingPattern.h"

#include <QHash>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

// The pattern name of an output column, one string shared by every row read on this
// thread: a long list would otherwise hold a copy of each name per row.
QString patternName(const QString& column, const QString& prefix) {
    // Being thread_local, the cache is not shared between threads and needs no lock; entries are
    // never removed, so it grows by one per distinct column name met on the thread.
    thread_local QHash<QString, QString> names;
    auto found = names.constFind(column);
    if (found == names.constEnd()) {
        // With prefix "Processed_", the column "Processed_Web" is stored as "Web", and later rows
        // get that same QString back.
        found = names.insert(column, column.mid(prefix.size()));
    }
    return *found;
}

} // namespace

const CaptureFileStatus::Columns CaptureFileStatus::Columns::id = named(QStringLiteral("id"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::path = named(QStringLiteral("path"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::fileSize = named(QStringLiteral("fileSize"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::starRating = named(QStringLiteral("starRating"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::colorTag = named(QStringLiteral("colorTag"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::exposureDate =
    named(QStringLiteral("exposureDate"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::exposureAperture =
    named(QStringLiteral("exposureAperture"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::exposureShutterSpeed =
    named(QStringLiteral("exposureShutterSpeed"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::exposureISO =
    named(QStringLiteral("exposureISO"));
const CaptureFileStatus::Columns CaptureFileStatus::Columns::metadataSource =
    named(QStringLiteral("metadataSource"));
// Uses the stored spelling "shotlistId", matching CaptureFile::columnName.
const CaptureFileStatus::Columns CaptureFileStatus::Columns::shotListID = named(QStringLiteral("shotlistId"));

CaptureFileStatusRequest::CaptureFileStatusRequest()
    : CaptureFileRequestOperations(CaptureFile::databaseTableName) {}

CaptureFileStatusRequest CaptureFile::fileStatus(const std::vector<MatchingPattern>& outputPatterns) {
    CaptureFileStatusRequest request;
    std::vector<SelectionColumn> selection;
    for (const Columns column : allColumns) {
        // Qualified names keep the captureFile columns apart from outputFile's after the join.
        selection.push_back({request.qualified(columnName(column)), {}});
    }
    for (const MatchingPattern& pattern : outputPatterns) {
        selection.push_back(pattern.outputStatusRequest());
    }
    // Grouping by path folds the several rows the join gives per file back into one.
    return request.select(selection).joiningOutputFiles().group(CaptureFileColumn::path);
}

CaptureFileStatusRequest CaptureFile::fileStatus(Database& db) {
    // Ordering the output patterns by id keeps the order of their columns the same from one call
    // to the next.
    return fileStatus(MatchingPattern::filterIsOutput(true).order(QStringLiteral("id")).fetchAll(db));
}

CaptureFileStatus CaptureFileStatus::fromRow(const Row& row) {
    CaptureFileStatus status;
    status.captureFile = CaptureFile::fromRow(row);
    const QString& prefix = MatchingPattern::outputColumnPrefix;
    for (int index = 0; index < row.count(); ++index) {
        const QString& column = row.columnNames().at(index);
        // A NULL count is left out of outputStatus rather than read as a number.
        if (!column.startsWith(prefix, Qt::CaseSensitive) || row.value(index).isNull()) {
            continue;
        }
        // A count of 0 missing outputs records the pattern as done (true); any other count records
        // false.
        status.outputStatus[patternName(column, prefix)] = row.get<std::int64_t>(index) == 0;
    }
    return status;
}

// Each ordering builds its expression against the request's table and adds ASC or DESC; an empty
// list passes an empty ordering string to request.order.
CaptureFileStatusRequest order(const CaptureFileStatusRequest& request,
                               const std::vector<CaptureFileStatusOrdering>& orderings) {
    QStringList terms;
    for (const CaptureFileStatusOrdering& ordering : orderings) {
        terms << ordering.column.expression(request.table()) +
                     (ordering.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return request.order(terms.join(QStringLiteral(", ")));
}

// Combines the file's own hash with each pattern name and flag, in outputStatus's iteration order.
size_t qHash(const CaptureFileStatus& status, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(status.captureFile));
    for (const auto& [name, value] : status.outputStatus) {
        seed = combine(seed, name);
        seed = combine(seed, value);
    }
    return seed;
}

} // namespace Keelstone
