/*
 * Reads shots together with per-shot statistics in a single query: request puts correlated
 * subqueries beside each shotlist row for file count, size sum, rated and tagged files, and one
 * count of existing outputs per output pattern, each binding that pattern's id. fromRow decodes
 * such a row into the shot, the counts and a map of output counts keyed by the column name after
 * outputColumnPrefix. The helpers below decide which missing or odd values are errors and which
 * count as 0.
 */
#include "session_core/database/ShotInfo.h"

#include "session_core/database/MatchingPattern.h"

#include <cmath>
#include <limits>

namespace Keelstone {

using namespace Platform::Sql;

// The shot's own columns are declared with named and the computed ones with aggregate.
const ShotInfo::Columns ShotInfo::Columns::id = named(QStringLiteral("id"));
const ShotInfo::Columns ShotInfo::Columns::shotName = named(QStringLiteral("name"));
const ShotInfo::Columns ShotInfo::Columns::nickname = named(QStringLiteral("nickname"));
const ShotInfo::Columns ShotInfo::Columns::setList = named(QStringLiteral("setList"));
const ShotInfo::Columns ShotInfo::Columns::status = aggregate(QStringLiteral("status"));
const ShotInfo::Columns ShotInfo::Columns::captureFileCount = aggregate(QStringLiteral("captureFileCount"));
const ShotInfo::Columns ShotInfo::Columns::captureFileFileSizeSum =
    aggregate(QStringLiteral("captureFileFileSizeSum"));
const ShotInfo::Columns ShotInfo::Columns::ratedFiles = aggregate(QStringLiteral("ratedFiles"));
const ShotInfo::Columns ShotInfo::Columns::taggedFiles = aggregate(QStringLiteral("taggedFiles"));

namespace {

// An integer, or a real truncated to its integer part.
std::optional<std::int64_t> integer(const DatabaseValue& value) {
    // Example: 7 stays 7, 3.9 becomes 3 and -2.5 becomes -2; NaN and infinities give no value.
    if (const auto exact = value.as<std::int64_t>()) {
        return exact;
    }
    if (const auto real = value.as<double>(); real && std::isfinite(*real)) {
        return static_cast<std::int64_t>(std::trunc(*real));
    }
    return std::nullopt;
}

// Three separate errors: the column missing, the value NULL, or a value integer() cannot convert.
std::int64_t requiredCount(const Row& row, const QString& column) {
    const auto index = row.indexOf(column);
    if (!index) {
        throw RowDecodingError(column, QStringLiteral("no such column"));
    }
    if (row.value(*index).isNull()) {
        throw RowDecodingError(column, QStringLiteral("unexpected NULL"));
    }
    const auto count = integer(row.value(*index));
    if (!count) {
        throw RowDecodingError(column, QStringLiteral("value does not convert"));
    }
    return *count;
}

// Anything integer() rejects, such as a NULL, becomes 0 instead of an error.
std::int64_t optionalCount(const Row& row, const QString& column) {
    return integer(row.value(column)).value_or(0);
}

} // namespace

ShotInfoRequest::ShotInfoRequest()
    : QueryRequest(Shot::databaseTableName) {}

// COALESCE turns the sum of a shot without files into 0; a NULL there would make fromRow throw,
// since that column goes through requiredCount.
ShotInfoRequest ShotInfo::request(const std::vector<MatchingPattern>& outputPatterns) {
    const QString files = QStringLiteral("FROM captureFile WHERE captureFile.shotlistId = shotlist.id");
    std::vector<SelectionColumn> selection{
        {QStringLiteral("shotlist.*"), {}},
        {QStringLiteral("(SELECT COUNT(*) %1) AS captureFileCount").arg(files), {}},
        {QStringLiteral("(SELECT COALESCE(SUM(fileSize), 0) %1) AS captureFileFileSizeSum").arg(files), {}},
        {QStringLiteral("(SELECT COUNT(*) %1 AND starRating != 0) AS ratedFiles").arg(files), {}},
        {QStringLiteral("(SELECT COUNT(*) %1 AND colorTag != 0) AS taggedFiles").arg(files), {}},
    };
    // One extra column per pattern, in the order given; each binds its own pattern id, so the
    // request's arguments follow the patterns one for one.
    for (const MatchingPattern& pattern : outputPatterns) {
        selection.push_back(
            // The shot's files (index on shotlistId), then each file's outputs (index on
            // captureFileId): CROSS JOIN fixes that order and the unary + keeps the
            // planner off the pattern index, through which it would read all of a
            // pattern's outputs for every shot.
            {QStringLiteral(
                 "(SELECT COUNT(*) FROM captureFile CROSS JOIN outputFile ON outputFile.captureFileId = "
                 "captureFile.id WHERE captureFile.shotlistId = shotlist.id "
                 "AND +outputFile.matchingPatternId = ? AND outputFile.fileExists = 1) AS %1")
                 .arg(quoteIdentifier(MatchingPattern::outputColumnName(pattern.name))),
             {DatabaseValue(pattern.id)}});
    }
    return ShotInfoRequest().select(selection);
}

// The sum of the per-pattern counts; with no output patterns the map is empty and the result is 0.
std::int64_t ShotInfo::outputFileCount() const {
    std::int64_t sum = 0;
    for (const auto& [name, count] : outputCounts) {
        sum += count;
    }
    return sum;
}

// A fraction, not multiplied by 100: 3 rated files of 12 give 0.25. Same for taggedPercent.
float ShotInfo::ratedPercent() const {
    return static_cast<float>(ratedFiles) / static_cast<float>(captureFileCount);
}

float ShotInfo::taggedPercent() const {
    return static_cast<float>(taggedFiles) / static_cast<float>(captureFileCount);
}

ShotInfo ShotInfo::fromRow(const Row& row) {
    ShotInfo info;
    info.shot = Shot::fromRow(row);
    info.captureFileCount = requiredCount(row, QStringLiteral("captureFileCount"));
    info.captureFileFileSizeSum = requiredCount(row, QStringLiteral("captureFileFileSizeSum"));
    info.ratedFiles = optionalCount(row, QStringLiteral("ratedFiles"));
    info.taggedFiles = optionalCount(row, QStringLiteral("taggedFiles"));
    const QString& prefix = MatchingPattern::outputColumnPrefix;
    // Walks all columns and keeps those whose name starts with the prefix, compared
    // case-sensitively; a value integer() rejects leaves no entry for that pattern, not a 0.
    for (int index = 0; index < row.count(); ++index) {
        const QString& column = row.columnNames().at(index);
        if (!column.startsWith(prefix, Qt::CaseSensitive)) {
            continue;
        }
        if (const auto count = integer(row.value(index))) {
            info.outputCounts[column.mid(prefix.size())] = *count;
        }
    }
    return info;
}

} // namespace Keelstone
