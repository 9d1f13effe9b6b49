/*
 * Checks rules the prepared schema enforces on its own: cascading deletes from shots to capture
 * files to output files, and rows replaced when an insert repeats a unique path. It also covers
 * unique names and nicknames, the single documentSettings row, and the counts in the
 * shotlistOverview and shotlistCounts views. A duplicate nickname rolls back the whole write,
 * while a duplicate name fails only its statement. Tests start from preparedDocument, most through
 * populatedDocument, and read results back with column as one string per row.
 */
#include "session_core/database/tests/DatabaseFixtures.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace Platform::Sql;
using namespace KeelstoneTesting;

namespace {

// Two shots, three capture files, two patterns and their output files.
std::unique_ptr<DatabaseQueue> populatedDocument() {
    // Capture files 1 and 2 belong to shot 1 and file 3 to shot 2; files 1 and 3 each have a JPEG
    // and a TIFF output and file 2 has none, which the delete tests rely on.
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO shotlist (id, name, nickname) VALUES (1, 'Look 1', 'one'), (2, 'Look 2', 'two');"
            "INSERT INTO captureFile (id, path, fileSize, shotlistId) VALUES (1, 'a.CR3', 10, 1), (2, "
            "'b.CR3', 20, 1),"
            " (3, 'c.CR3', 30, 2);"
            "INSERT INTO matchingPattern (id, name, pattern, isOutput) VALUES (1, 'JPEG', 'x', 1), (2, "
            "'TIFF', 'y', 1);"
            "INSERT INTO outputFile (path, captureFileId, matchingPatternId) VALUES ('a.jpg', 1, 1), "
            "('a.tif', 1, 2),"
            " ('c.jpg', 3, 1), ('c.tif', 3, 2)"));
    });
    return queue;
}

} // namespace

// Shot 1 owns a.CR3 and b.CR3, so deleting it removes both and then a.jpg and a.tif, leaving only
// shot 2's file and outputs.
TEST(SchemaConstraints, DeletingAShotRemovesItsCaptureFilesAndTheirOutputFiles) {
    auto queue = populatedDocument();
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM shotlist WHERE id = 1")); });
    EXPECT_EQ(column(*queue, "SELECT path FROM captureFile"), QStringList{"c.CR3"});
    EXPECT_EQ(column(*queue, "SELECT path FROM outputFile ORDER BY path"), (QStringList{"c.jpg", "c.tif"}));
}

// Pattern 2 is TIFF, so both .tif outputs go, while all three capture files remain.
TEST(SchemaConstraints, DeletingAPatternRemovesItsOutputFilesOnly) {
    auto queue = populatedDocument();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE id = 2")); });
    EXPECT_EQ(column(*queue, "SELECT path FROM outputFile ORDER BY path"), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(column(*queue, "SELECT count(*) FROM captureFile"), QStringList{"3"});
}

// Clearing the link to a shot cascades nothing: the files and all four outputs survive, unlike
// deleting the shot.
TEST(SchemaConstraints, UnassigningACaptureFileDeletesNothing) {
    auto queue = populatedDocument();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = NULL")); });
    EXPECT_EQ(column(*queue, "SELECT count(*) FROM captureFile"), QStringList{"3"});
    EXPECT_EQ(column(*queue, "SELECT count(*) FROM outputFile"), QStringList{"4"});
}

TEST(SchemaConstraints, CaptureFileWithAKnownPathReplacesTheOldRow) {
    auto queue = populatedDocument();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating) VALUES ('a.CR3', 99, 5)"));
    });
    EXPECT_EQ(column(*queue, "SELECT fileSize || ',' || starRating || ',' || ifnull(shotlistId, 'NULL') FROM "
                             "captureFile WHERE path = 'a.CR3'"),
              QStringList{"99,5,NULL"});
    // The replaced row's output files went with it.
    EXPECT_EQ(column(*queue, "SELECT path FROM outputFile ORDER BY path"), (QStringList{"c.jpg", "c.tif"}));
}

// The repeated output path replaces the row as well, so a.jpg now points at capture file 2 with
// fileExists set.
TEST(SchemaConstraints, OutputFileWithAKnownPathReplacesTheOldRow) {
    auto queue = populatedDocument();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                           "VALUES ('a.jpg', 1, 2, 1)"));
    });
    EXPECT_EQ(
        column(*queue, "SELECT captureFileId || ',' || fileExists FROM outputFile WHERE path = 'a.jpg'"),
        QStringList{"2,1"});
}

// The nickname clash fails the whole write, and the earlier insert of Look 3 is rolled back with
// it, so only the two original rows remain.
TEST(SchemaConstraints, DuplicateNicknameRollsBackTheWholeWrite) {
    auto queue = populatedDocument();
    try {
        queue->write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Look 3')"));
            db.execute(QStringLiteral("UPDATE shotlist SET nickname = 'one' WHERE id = 2"));
        });
        FAIL() << "the write reported success";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    EXPECT_EQ(column(*queue, "SELECT name || ':' || nickname FROM shotlist ORDER BY id"),
              (QStringList{"Look 1:one", "Look 2:two"}));
}

// A duplicate shot name or pattern name fails just that statement; the caught errors leave the
// transaction open, so Look 3 is committed.
TEST(SchemaConstraints, DuplicateNameFailsOnlyTheStatement) {
    auto queue = populatedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Look 3')"));
        try {
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Look 1')"));
            ADD_FAILURE() << "duplicate name accepted";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
        }
        try {
            db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern) VALUES ('JPEG', 'z')"));
            ADD_FAILURE() << "duplicate pattern name accepted";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
        }
    });
    EXPECT_EQ(column(*queue, "SELECT name FROM shotlist ORDER BY id"),
              (QStringList{"Look 1", "Look 2", "Look 3"}));
}

// A second insert with id 1 replaces the first row rather than failing, while any other id
// violates a CHECK constraint.
TEST(SchemaConstraints, SettingsRowIsReplacedAndOnlyIdOneIsAllowed) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO documentSettings (id, testFolderName) VALUES (1, 'first')"));
        db.execute(QStringLiteral("INSERT INTO documentSettings (id, testFolderName) VALUES (1, 'second')"));
    });
    EXPECT_EQ(column(*queue, "SELECT testFolderName FROM documentSettings"), QStringList{"second"});
    try {
        queue->write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO documentSettings (id, testFolderName) VALUES (2, 'x')"));
        });
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_CHECK);
    }
}

// Look 1 has files of 10 and 20 bytes and Look 2 one of 30. The empty shot stays in the view
// through the LEFT JOIN with count 0 but a NULL size, since sum over only NULLs is NULL.
TEST(SchemaConstraints, OverviewCountsFilesAndSizes) {
    auto queue = populatedDocument();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Empty')")); });
    EXPECT_EQ(column(*queue, "SELECT name || ':' || fileCount || ':' || ifnull(fileSize, 'NULL') FROM "
                             "shotlistOverview ORDER BY id"),
              (QStringList{"Look 1:2:30", "Look 2:1:30", "Empty:0:NULL"}));
}

namespace {

struct CountsCase {
    int64_t status;
    // shotTotal, notShotCount, shotCount, inProgressCount, completedCount, droppedCount
    QString expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const CountsCase& row, std::ostream* out) {
    *out << "status " << row.status;
}

class ShotlistCounts : public ::testing::TestWithParam<CountsCase> {};

} // namespace

TEST_P(ShotlistCounts, CountEachStatusInItsColumn) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        // With a single shot every count is 0 or 1, so concatenating the six columns gives a fixed
        // six-digit string.
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, ?)"),
                   {QStringLiteral("Look"), GetParam().status});
    });
    EXPECT_EQ(column(*queue,
                     "SELECT shotTotal || notShotCount || shotCount || inProgressCount || completedCount || "
                     "droppedCount FROM shotlistCounts"),
              QStringList{GetParam().expected});
}

// Statuses 0, 1, 2 and 4 count in the total and in their own column. Any status of 1024 or more,
// 1025 included, counts only as dropped. Status 3 counts in the total but in no named column,
// giving "100000".
INSTANTIATE_TEST_SUITE_P(Statuses, ShotlistCounts,
                         ::testing::Values(CountsCase{0, "110000"}, CountsCase{1, "101000"},
                                           CountsCase{2, "100100"}, CountsCase{4, "100010"},
                                           CountsCase{1024, "000001"}, CountsCase{1025, "000001"},
                                           CountsCase{3, "100000"}));
