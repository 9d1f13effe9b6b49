/*
 * Test data for query refresh checks: an ordered list of file and output changes, each run in one
 * transaction against the query fixture, and the set of file-table queries to compare after each
 * change. Later steps act on rows that earlier steps created, moved or renamed, so the list must
 * run in order. The fixture supplies the ids of the shots, files and patterns the steps refer to.
 */
#pragma once

#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/tests/QueryFixture.h"

#include <functional>
#include <vector>

namespace Tessery::QueryTesting {

// One change to the fixture's files, as the views or the indexer make it, in one
// transaction.
struct FileChangeStep {
    // A short description of the change.
    const char* what;
    std::function<void(Platform::Sql::Database&, const QueryFixture&)> run;
};

// Runs one statement with its bound arguments, converting the UTF-8 statement text to a QString.
inline void sql(Platform::Sql::Database& db, const char* statement,
                const Platform::Sql::StatementArguments& arguments = {}) {
    db.execute(QString::fromUtf8(statement), arguments);
}

// Inserts, deletes, updates, reassignments and renames of files and outputs that a
// refresh follows alone; in this order each step finds what it changes.
inline const std::vector<FileChangeStep>& fileChangeSteps() {
    using Platform::Sql::Database;
    // Built once and shared, so every test walks the same steps in the same order.
    static const std::vector<FileChangeStep> steps{
        {"a new file of a shot",
         [](Database& db, const auto& f) {
             // Adds a rated file to Look 2, changing that shot's file count and size.
             sql(db,
                 "INSERT INTO captureFile (path, fileSize, starRating, shotlistId) VALUES ('Look 2/A_3.IIQ', "
                 "40, 2, ?)",
                 {f.look2});
         }},
        {"a new unassigned file",
         [](Database& db, const auto&) {
             // With no shotlistId, the new file belongs to no shot.
             sql(db, "INSERT INTO captureFile (path, fileSize) VALUES ('u/IMG_3.IIQ', 1)");
         }},
        {"a rating and a tag",
         [](Database& db, const auto& f) {
             sql(db, "UPDATE captureFile SET starRating = 0, colorTag = 3 WHERE id = ?", {f.a1});
         }},
        {"a size that changes nothing shown first",
         [](Database& db, const auto& f) {
             sql(db, "UPDATE captureFile SET fileSize = 11 WHERE id = ?", {f.a2});
         }},
        {"an output appears",
         [](Database& db, const auto&) {
             sql(db, "UPDATE outputFile SET fileExists = 1 WHERE path = 'web/A_2.jpg'");
         }},
        {"outputs written again as they were",
         [](Database& db, const auto&) { sql(db, "UPDATE outputFile SET fileExists = fileExists"); }},
        {"a new missing output",
         [](Database& db, const auto& f) {
             // A missing output (fileExists 0) of file d1 under the fixture's jpeg pattern.
             sql(db,
                 "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
                 "('jpeg/D_1.jpg', 0, ?, ?)",
                 {f.d1, f.jpeg});
         }},
        {"an output moved to another file",
         [](Database& db, const auto& f) {
             sql(db, "UPDATE outputFile SET captureFileId = ? WHERE path = 'jpeg/A_10.jpg'", {f.a1});
         }},
        {"a file renamed past others",
         [](Database& db, const auto& f) {
             // The new name sorts before Look 2's other A files, so the file moves under path
             // order.
             sql(db, "UPDATE captureFile SET path = 'Look 2/A_0.IIQ' WHERE id = ?", {f.a10});
         }},
        {"a file reassigned",
         [](Database& db, const auto& f) {
             sql(db, "UPDATE captureFile SET shotlistId = ? WHERE id = ?", {f.look2, f.d1});
         }},
        {"a file unassigned",
         [](Database& db, const auto& f) {
             sql(db, "UPDATE captureFile SET shotlistId = NULL WHERE id = ?", {f.a2});
         }},
        {"a file indexed again at its path",
         [](Database& db, const auto& f) {
             // The path's conflict replaces the row: the file comes back with a new id.
             sql(db, "INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('Look 2/A_1.IIQ', 12, ?)",
                 {f.look2});
         }},
        {"a file with outputs deleted",
         [](Database& db, const auto& f) { sql(db, "DELETE FROM captureFile WHERE id = ?", {f.d1}); }},
        {"every rating changed at once",
         [](Database& db, const auto&) { sql(db, "UPDATE captureFile SET starRating = 5 - starRating"); }},
        {"a shot with files deleted",
         [](Database& db, const auto& f) { sql(db, "DELETE FROM shotlist WHERE id = ?", {f.dropped}); }},
        {"several changes in one transaction",
         [](Database& db, const auto& f) {
             // Four kinds of change in one step, which a refresh must follow together.
             sql(db, "INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('Look 2/B_1.IIQ', 3, ?)",
                 {f.look2});
             sql(db, "UPDATE captureFile SET shotlistId = ? WHERE path = 'u/IMG_3.IIQ'", {f.look2});
             sql(db, "DELETE FROM captureFile WHERE path = 'u/IMG_10.IIQ'");
             sql(db, "UPDATE captureFile SET colorTag = 2 WHERE path = 'Look 2/A_2.IIQ'");
         }},
        {"every output deleted", [](Database& db, const auto&) { sql(db, "DELETE FROM outputFile"); }},
        {"every file deleted", [](Database& db, const auto&) { sql(db, "DELETE FROM captureFile"); }},
        {"files again",
         [](Database& db, const auto& f) {
             // Two files inserted with their paths out of order, so sorted queries must reorder
             // them.
             sql(db,
                 "INSERT INTO captureFile (path, shotlistId) VALUES ('Look 2/C_2.IIQ', ?), ('Look "
                 "2/C_1.IIQ', ?)",
                 {f.look2, f.look2});
         }},
    };
    return steps;
}

// The file tables' queries: all files, `shot`'s, the missing output, one shot's
// missing output; each under sort orders with and without ties, over table and
// result columns.
inline std::vector<CaptureFileShotQuery> fileTableQueries(std::int64_t shot) {
    using Keelstone::CaptureFileStatus;
    // Five orders: the default, none at all, star rating reversed, exposure date, and the JPEG
    // output column reversed with file size as the second key.
    const std::vector<std::vector<CaptureFileStatusComparator>> sortOrders{
        captureFileStatusDefaultSortOrder(),
        {},
        {{CaptureFileStatus::Columns::starRating, SortOrder::reverse}},
        {{CaptureFileStatus::Columns::exposureDate, SortOrder::forward}},
        {{CaptureFileStatus::Columns::output(QStringLiteral("JPEG")), SortOrder::reverse},
         {CaptureFileStatus::Columns::fileSize, SortOrder::forward}},
    };
    std::vector<CaptureFileShotQuery> queries;
    // Four queries per order, giving 20 in all: all files or the shot's files, each without and
    // with the missing-output restriction.
    for (const auto& sortOrder : sortOrders) {
        queries.push_back({std::nullopt, sortOrder, false});
        queries.push_back({shot, sortOrder, false});
        queries.push_back({std::nullopt, sortOrder, true});
        queries.push_back({shot, sortOrder, true});
    }
    return queries;
}

} // namespace Tessery::QueryTesting
