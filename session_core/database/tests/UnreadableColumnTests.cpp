// The values a document's columns may hold that its records refuse are found, counted
// and named, and only those: the records' own fetches are the measure.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/SidebarGroupState.h"
#include "session_core/database/UnreadableColumn.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// One row in every table, each value as this version writes it.
void seed(Database& db) {
    // The first shotlist and captureFile rows fill every column, while the second rows leave the
    // optional columns NULL. The first capture file points at shot 1, and its date uses the form
    // this version writes, with milliseconds.
    db.execute(QStringLiteral(
        "INSERT INTO shotlist (name, setList, nickname, status) VALUES ('A', 'Set', 'a', 1), ('B', NULL, "
        "NULL, 0);"
        "INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId, exposureDate, "
        "exposureAperture, exposureShutterSpeed, exposureISO, metadataSource) VALUES ('A/1.CR3', 10, 3, 2, "
        "1, '2024-05-01 10:00:00.000', 2.8, 0.004, 100, 'xmp'), ('A/2.CR3', 20, 0, 0, NULL, NULL, NULL, "
        "NULL, NULL, NULL);"
        "INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) VALUES ('Capture', 'x', 0, 1);"
        "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES ('1.jpg', 1, 1, "
        "1);"
        "INSERT INTO documentSettings (id, testFolderName, autoMetadataImport, captureFolderBookmark, "
        "sidebarNestingMode) VALUES (1, 'Test', 1, x'0102', 2);"
        "INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('Set', 1, 1);"));
}

// Whether the table's record reads every row, as a window's fetch does.
bool recordReads(Database& db, const QString& table) {
    // Built once; map::at throws std::out_of_range for a table that is not listed, which the catch
    // below does not handle, so the test fails.
    static const std::map<QString, std::function<void(Database&)>> fetches{
        {QStringLiteral("shotlist"), [](Database& db) { fetchAll<Shot>(db); }},
        {QStringLiteral("captureFile"), [](Database& db) { fetchAll<CaptureFile>(db); }},
        {QStringLiteral("matchingPattern"), [](Database& db) { fetchAll<MatchingPattern>(db); }},
        {QStringLiteral("outputFile"), [](Database& db) { fetchAll<OutputFile>(db); }},
        {QStringLiteral("documentSettings"), [](Database& db) { fetchAll<DocumentSettings>(db); }},
        {QStringLiteral("sidebarGroupState"), [](Database& db) { fetchAll<SidebarGroupState>(db); }},
    };
    // Only a RowDecodingError means the record refuses the value; any other exception escapes.
    try {
        fetches.at(table)(db);
        return true;
    } catch (const RowDecodingError&) {
        return false;
    }
}

// One test parameter: a table, a column and the SQL text written into that column.
struct StoredValue {
    const char* table;
    const char* column;
    // An SQL expression, stored through the column's affinity.
    const char* value;
};

// googletest calls this to print a parameter in failure messages, for example shotlist.status =
// 'done'.
void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << value.table << '.' << value.column << " = " << value.value;
}

class UnreadableColumns : public testing::TestWithParam<StoredValue> {};

// Each value goes into the lowest-rowid row of its table. The record's fetch then decides, and
// unreadableColumns must agree: it finds nothing when the record reads every row, and otherwise
// exactly this column with a count of 1.
TEST_P(UnreadableColumns, AreTheOnesTheirRecordRefuses) {
    const StoredValue& stored = GetParam();
    auto queue = preparedDocument();
    queue->write([&](Database& db) {
        seed(db);
        const QString table = QString::fromUtf8(stored.table);
        const QString column = QString::fromUtf8(stored.column);
        // The table name and the value are spliced in as raw SQL and only the column is quoted, so
        // SQLite evaluates the value expression and x'01' arrives as a blob, not as text.
        db.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = (SELECT min(rowid) FROM %1)")
                       .arg(table, quoteIdentifier(column), QString::fromUtf8(stored.value)));
        const bool reads = recordReads(db, table);
        const std::vector<UnreadableColumn> found = unreadableColumns(db);
        if (reads) {
            // googletest evaluates the streamed message only on failure, so found.front() is
            // reached only when found is non-empty.
            EXPECT_TRUE(found.empty())
                << found.front().table.toStdString() << '.' << found.front().column.toStdString();
        } else {
            EXPECT_EQ(found, (std::vector<UnreadableColumn>{{table, column, 1}}));
        }
        // The one-call test of a row passes every row this version wrote, and never the
        // changed one where the record refuses it.
        const QString written = writtenValuesCondition(db, QStringLiteral("main"), table);
        ASSERT_FALSE(written.isEmpty());
        // Every seeded row other than the changed one must satisfy the condition.
        EXPECT_EQ(
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM %1 WHERE NOT (%2) AND rowid "
                                                       "<> (SELECT min(rowid) FROM %1)")
                                            .arg(table, written)),
            0);
        if (!reads) {
            // When the record refuses the value, exactly one row fails the condition, and that row
            // is the changed one.
            EXPECT_EQ(db.fetchValue<std::int64_t>(
                          QStringLiteral("SELECT count(*) FROM %1 WHERE NOT (%2)").arg(table, written)),
                      1);
        }
    });
}

// Per column kind: what another program may store, and what this version itself writes.
const StoredValue storedValues[] = {
    {"shotlist", "status", "'done'"},
    {"shotlist", "status", "1.5"},
    {"shotlist", "status", "x'01'"},
    {"shotlist", "status", "'4'"},
    {"shotlist", "status", "2.0"},
    {"shotlist", "status", "1025"},
    {"shotlist", "status", "-7"},
    {"shotlist", "name", "x'41ff'"},
    {"shotlist", "nickname", "x'6e'"},
    {"shotlist", "setList", "12"},
    {"captureFile", "colorTag", "9"},
    {"captureFile", "colorTag", "-1"},
    {"captureFile", "colorTag", "'red'"},
    {"captureFile", "colorTag", "7"},
    {"captureFile", "fileSize", "'big'"},
    {"captureFile", "fileSize", "1e30"},
    {"captureFile", "starRating", "2.5"},
    {"captureFile", "path", "x'2f'"},
    {"captureFile", "exposureDate", "'yesterday'"},
    {"captureFile", "exposureDate", "'0000-01-01 00:00:00.000'"},
    {"captureFile", "exposureDate", "'2024-05-01'"},
    {"captureFile", "exposureDate", "'2024-05-01T10:00'"},
    {"captureFile", "exposureDate", "1714557600"},
    {"captureFile", "exposureDate", "x'00'"},
    {"captureFile", "exposureDate", "'2024-13-45 10:00:00.000'"},
    {"captureFile", "exposureDate", "'2024-02-30 10:00:00.000'"},
    {"captureFile", "exposureDate", "'2023-02-29 10:00:00.000'"},
    {"captureFile", "exposureDate", "'2024-1a-01 10:00:00.000'"},
    {"captureFile", "exposureDate", "'2024-05-01 24:00:00.000'"},
    {"captureFile", "exposureDate", "'2024-05-01 10:60:00.000'"},
    {"captureFile", "exposureDate", "'2024-05-01 10:00:60.000'"},
    {"captureFile", "exposureDate", "'10000-01-01 00:00:00.000'"},
    {"captureFile", "exposureDate", "253402300800"},
    {"captureFile", "exposureDate", "1e300"},
    {"captureFile", "exposureDate", "'2024-02-29 23:59:59.999'"},
    {"captureFile", "exposureDate", "'0001-01-01 00:00:00.000'"},
    {"captureFile", "exposureDate", "'9999-12-31 23:59:59.999'"},
    {"captureFile", "exposureAperture", "'f/2.8'"},
    {"captureFile", "exposureAperture", "4"},
    {"captureFile", "exposureShutterSpeed", "x'00'"},
    {"captureFile", "exposureISO", "100.5"},
    {"captureFile", "exposureISO", "'auto'"},
    {"captureFile", "metadataSource", "'XMP'"},
    {"captureFile", "metadataSource", "'eip'"},
    {"captureFile", "metadataSource", "x'636f73'"},
    {"captureFile", "metadataSource", "3"},
    {"captureFile", "shotlistId", "2"},
    {"matchingPattern", "isOutput", "'yes'"},
    {"matchingPattern", "isWizard", "0.5"},
    {"matchingPattern", "isWizard", "7"},
    {"matchingPattern", "pattern", "x'7b7d'"},
    {"outputFile", "fileExists", "'no'"},
    {"outputFile", "path", "x'00'"},
    {"documentSettings", "documentID", "x'0011'"},
    {"documentSettings", "documentID", "'not an id'"},
    {"documentSettings", "documentID", "'00112233-4455-6677-8899-aabbccddeeff'"},
    {"documentSettings", "captureFolderBookmark", "5"},
    {"documentSettings", "outputFolderBookmark", "'text'"},
    {"documentSettings", "sidebarNestingMode", "3"},
    {"documentSettings", "sidebarNestingMode", "NULL"},
    {"documentSettings", "autoMetadataImport", "'on'"},
    {"documentSettings", "testFolderName", "x'54'"},
    {"sidebarGroupState", "mode", "NULL"},
    {"sidebarGroupState", "mode", "5"},
    {"sidebarGroupState", "state", "'open'"},
    {"sidebarGroupState", "groupPath", "x'53'"},
};

// googletest runs AreTheOnesTheirRecordRefuses once for each entry of storedValues, under the
// prefix PerColumnKind.
INSTANTIATE_TEST_SUITE_P(PerColumnKind, UnreadableColumns, testing::ValuesIn(storedValues));

// Rows are counted per column, a row with two such values in each; a document as this
// version writes it has none.
TEST(UnreadableColumns, AreCountedByRowsPerColumn) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        seed(db);
        // The seed alone must produce nothing.
        EXPECT_TRUE(unreadableColumns(db).empty());
        // colorTag 12, 12 and 8 go to three new files, 'done' replaces status in both shot rows,
        // and NULL replaces mode in the single group row.
        db.execute(QStringLiteral(
            "INSERT INTO captureFile (path, colorTag) VALUES ('B/1.CR3', 12), ('B/2.CR3', 12), ('B/3.CR3', "
            "8); UPDATE captureFile SET exposureISO = 'auto' WHERE path = 'B/3.CR3'; UPDATE shotlist SET "
            "status = 'done'; UPDATE sidebarGroupState SET mode = NULL;"));
        // The vector is compared in order: tables as shotlist, captureFile, sidebarGroupState, and
        // within captureFile colorTag before exposureISO. B/3.CR3 counts once in each of its two
        // columns, and 'done' counts both shot rows.
        EXPECT_EQ(unreadableColumns(db),
                  (std::vector<UnreadableColumn>{
                      {QStringLiteral("shotlist"), QStringLiteral("status"), 2},
                      {QStringLiteral("captureFile"), QStringLiteral("colorTag"), 3},
                      {QStringLiteral("captureFile"), QStringLiteral("exposureISO"), 1},
                      {QStringLiteral("sidebarGroupState"), QStringLiteral("mode"), 1},
                  }));
    });
}

// A document of an earlier version lacks columns (and tables) later ones add.
TEST(UnreadableColumns, PassOverColumnsADocumentDoesNotHave) {
    // The test creates shotlist itself, so the document from openDocument must start without that
    // table, or the CREATE below would fail.
    auto queue = openDocument();
    queue->write([](Database& db) {
        // This shotlist has no status column, and the other record tables are not created here;
        // neither absence may be reported.
        db.execute(QStringLiteral(
            "CREATE TABLE shotlist (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, setList "
            "TEXT, nickname TEXT UNIQUE ON CONFLICT ROLLBACK); INSERT INTO shotlist (name) VALUES ('A');"));
        EXPECT_TRUE(unreadableColumns(db).empty());
        // setList is declared TEXT here, so SQLite stores 5.5 as the text '5.5'.
        db.execute(QStringLiteral("UPDATE shotlist SET setList = 5.5"));
        EXPECT_TRUE(unreadableColumns(db).empty());
    });
}

} // namespace
