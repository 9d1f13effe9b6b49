/*
 * Exercises the OutputFile and ShotURL records against a prepared document and the local file
 * system. OutputFile is checked on four fronts: how it decides whether an output exists on disk,
 * its description text, its round trip through insert and fetch, and its chained filter requests
 * and associations to capture files, patterns and shots. Inserting a second row for an existing
 * path replaces that row. The replacement is logged when the owning capture file changes. ShotURL
 * is checked as one stored folder URL per shot, found by shot id or by exact encoded folder text.
 * Each database test runs inside one write on a fresh queue from preparedDocument.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/QueryRequestDeletion.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// Creates the parent folders first, because QFile will not create them. If opening fails, the
// ASSERT returns only from this helper, so the calling test keeps running and then fails at its
// existence checks.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Reduces fetched rows to their paths, so the expectations compare ordered lists of text instead
// of whole records.
QStringList paths(const std::vector<OutputFile>& files) {
    QStringList result;
    for (const OutputFile& file : files) {
        result << file.path;
    }
    return result;
}

// Shot 1 with capture files 1 (a) and 2 (b), capture file 3 (c) unassigned, output
// patterns 1 (JPEG) and 2 (TIFF).
void fixture(Database& db) {
    // The tests rely on these rows getting ids in insert order: shots 1 and 2, patterns 1 (JPEG)
    // and 2 (TIFF), capture files 1, 2 and 3.
    db.execute(QStringLiteral(
        "INSERT INTO shotlist (name) VALUES ('S'), ('T');"
        "INSERT INTO matchingPattern (name, pattern, isOutput) VALUES ('JPEG', 'x', 1), ('TIFF', 'y', 1);"
        "INSERT INTO captureFile (path, shotlistId) VALUES ('a.iiq', 1), ('b.iiq', 1), ('c.iiq', NULL)"));
}

} // namespace

// Each case builds an OutputFile from a path and an optional folder, and fileExists is worked out
// from the disk. Without a folder the file never exists. Leading and doubled slashes in the path
// do not matter, and neither does a trailing slash on the folder. A directory counts as existing.
// Percent escapes are taken literally, so "Shot%201" is not found.
TEST(OutputFile, ExistenceTestJoinsThePathInsideTheFolder) {
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("Recipe/Shot 1/A.jpg")));
    touch(folder.filePath(QStringLiteral("B.jpg")));
    QDir(folder.path()).mkpath(QStringLiteral("Only/A Folder"));
    const QUrl base = QUrl::fromLocalFile(folder.path());
    const QUrl baseWithSlash = QUrl::fromLocalFile(folder.path() + QLatin1Char('/'));
    struct Case {
        QString path;
        std::optional<QUrl> folder;
        bool exists;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Recipe/Shot 1/A.jpg"), std::nullopt, false},
        {QStringLiteral("Recipe/Shot 1/A.jpg"), base, true},
        {QStringLiteral("Recipe/Shot 1/A.jpg"), baseWithSlash, true},
        {QStringLiteral("/Recipe/Shot 1/A.jpg"), base, true},
        {QStringLiteral("Recipe//Shot 1/A.jpg"), base, true},
        {QStringLiteral("B.jpg"), base, true},
        {QStringLiteral("/B.jpg"), base, true},
        {QStringLiteral("Only/A Folder"), base, true},
        {QStringLiteral("Recipe/Shot 1/Missing.jpg"), base, false},
        {QStringLiteral("Recipe/Shot%201/A.jpg"), base, false},
        // Outside the folder: never counted, even when something is there.
        {QStringLiteral("Recipe/../B.jpg"), base, false},
        {folder.filePath(QStringLiteral("B.jpg")), QUrl::fromLocalFile(QStringLiteral("/nonexistent")),
         false},
    };
    for (const Case& c : cases) {
        // This overload takes the capture file and pattern ids before the folder. The id checks
        // confirm they are not shifted into other fields.
        const OutputFile file(std::nullopt, c.path, 1, 2, c.folder);
        EXPECT_EQ(file.fileExists, c.exists) << c.path.toStdString();
        EXPECT_EQ(file.captureFileID, 1);
        EXPECT_EQ(file.matchingPatternID, 2);
    }
    // locate drops empty segments and appends the rest to the folder's local path: "/a//b/" under
    // /out becomes /out/a/b.
    EXPECT_EQ(OutputFile::locate(QStringLiteral("/a//b/"), QUrl::fromLocalFile(QStringLiteral("/out"))),
              QStringLiteral("/out/a/b"));
}

TEST(OutputFile, Description) {
    // This overload takes fileExists directly as its third argument, in place of looking at a
    // folder.
    EXPECT_EQ(OutputFile(std::nullopt, QStringLiteral("A.jpg"), true, 1, 1).description(),
              QStringLiteral("Output 'A.jpg' exists: true"));
    EXPECT_EQ(OutputFile(std::nullopt, QStringLiteral("B.jpg"), false, 1, 1).description(),
              QStringLiteral("Output 'B.jpg' exists: false"));
}

// insert does not write the new id back into the object. The row is found again through
// lastInsertedRowID, and only after copying its id do the two compare and hash equal.
TEST(OutputFile, RoundTripAndAssociations) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db);
        OutputFile file(std::nullopt, QStringLiteral("a.jpg"), true, 1, 2);
        file.insert(db);
        EXPECT_FALSE(file.id.has_value());
        const OutputFile stored = find<OutputFile>(db, db.lastInsertedRowID());
        file.id = stored.id;
        EXPECT_EQ(stored, file);
        EXPECT_EQ(qHash(stored), qHash(file));
        EXPECT_EQ(stored.captureFile().fetchOne(db)->path, QStringLiteral("a.iiq"));
        // Pattern id 2 in the fixture is TIFF, so this checks the association follows
        // matchingPatternID and not some other column.
        EXPECT_EQ(stored.matchedPattern().fetchOne(db)->name, QStringLiteral("TIFF"));
        EXPECT_EQ(paths(find<CaptureFile>(db, 1).outputFiles().fetchAll(db)), QStringList{"a.jpg"});
        // Capture file 2 exists but has no outputs, so the association returns an empty list and
        // does not fail.
        EXPECT_TRUE(find<CaptureFile>(db, 2).outputFiles().fetchAll(db).empty());
    });
}

// Five rows cover each combination the filters need: rows on capture files 1 and 2, one row with
// no capture file and one with no pattern.
TEST(OutputFile, Filters) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db);
        const std::vector<OutputFile> files{
            {std::nullopt, QStringLiteral("b.jpg"), true, 2, 1},
            {std::nullopt, QStringLiteral("a.jpg"), false, 1, 1},
            {std::nullopt, QStringLiteral("a.tif"), true, 1, 2},
            {std::nullopt, QStringLiteral("loose.jpg"), false, std::nullopt, 1},
            {std::nullopt, QStringLiteral("B.tif"), false, 2, std::nullopt},
        };
        for (const OutputFile& file : files) {
            file.insert(db);
        }
        // "B.tif" sorts first, so path ordering compares case-sensitively, with uppercase before
        // lowercase.
        EXPECT_EQ(paths(OutputFile::all().orderByPath().fetchAll(db)),
                  (QStringList{"B.tif", "a.jpg", "a.tif", "b.jpg", "loose.jpg"}));
        EXPECT_EQ(paths(OutputFile::filterFileExists(true).orderByPath().fetchAll(db)),
                  (QStringList{"a.tif", "b.jpg"}));
        // Passing nullopt selects rows whose capture file is NULL; it does not drop the filter.
        EXPECT_EQ(paths(OutputFile::all().filterCaptureFile(std::nullopt).fetchAll(db)),
                  QStringList{"loose.jpg"});
        EXPECT_EQ(paths(OutputFile::all().filterCaptureFile(1).orderByPath().fetchAll(db)),
                  (QStringList{"a.jpg", "a.tif"}));
        EXPECT_EQ(paths(OutputFile::all().filterMatchingPattern(std::nullopt).fetchAll(db)),
                  QStringList{"B.tif"});
        // Chained filters combine with AND: pattern 1 and missing leaves a.jpg and loose.jpg.
        EXPECT_EQ(
            paths(OutputFile::all().filterMatchingPattern(1).filterFileExists(false).orderByPath().fetchAll(
                db)),
            (QStringList{"a.jpg", "loose.jpg"}));
        // A shot reaches outputs only through its capture files 1 and 2, so loose.jpg is left out.
        EXPECT_EQ(paths(find<Shot>(db, 1).outputFiles().orderByPath().fetchAll(db)),
                  (QStringList{"B.tif", "a.jpg", "a.tif", "b.jpg"}));
        EXPECT_EQ(find<Shot>(db, 1).captureFiles().fetchCount(db), 2);
        EXPECT_EQ(find<Shot>(db, 2).outputFiles().fetchCount(db), 0);
        // A shot without id reaches nothing, not the unassigned files.
        EXPECT_EQ(Shot(std::nullopt, QStringLiteral("New")).captureFiles().fetchCount(db), 0);
        // The shot's outputs can be deleted through the join.
        EXPECT_EQ(deleteAll(db, find<Shot>(db, 1).outputFiles().filterFileExists(false)), 2);
        // The join delete removed a.jpg and B.tif, the two missing outputs of shot 1, and left
        // loose.jpg alone.
        EXPECT_EQ(paths(OutputFile::all().orderByPath().fetchAll(db)),
                  (QStringList{"a.tif", "b.jpg", "loose.jpg"}));
    });
}

// The path acts as a unique key. The third insert, from capture file 2, replaces the row of
// capture file 1, and the log line names both ids and both patterns.
TEST(OutputFile, OnePathForTwoCaptureFilesKeepsTheLaterRowAndLogsIt) {
    auto queue = preparedDocument();
    // Collects the messages logged under the "Keelstone" category while this test runs.
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    const auto rows = queue->write([](Database& db) {
        fixture(db);
        OutputFile(std::nullopt, QStringLiteral("Shot/S.jpg"), false, 1, 1).insert(db);
        // The same file regenerated: no replacement to report.
        OutputFile(std::nullopt, QStringLiteral("Shot/S.jpg"), true, 1, 1).insert(db);
        OutputFile(std::nullopt, QStringLiteral("Shot/S.jpg"), false, 2, 1).insert(db);
        return OutputFile::all().fetchAll(db);
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().captureFileID, 2);
    // Exactly one message: the regenerated row of capture file 1 replaced itself without logging,
    // and the path appears redacted.
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral(
                  "Output '<private>' of capture file 2 (pattern 1) replaces the one of capture "
                  "file 1 (pattern 1)")});
}

// Rows store the URL's encoded text. Lookup by shot id returns the whole row, and an unknown id or
// an empty optional returns nothing.
TEST(ShotURL, FindsByShotAndByExactFolderText) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        ShotURL first(1, QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 1/")), true);
        insert(db, first);
        ShotURL other(2, QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 2/")), false);
        insert(db, other);
        EXPECT_EQ(*db.fetchValue<QString>(QStringLiteral("SELECT path FROM shotURL WHERE shotlistID = 1")),
                  QStringLiteral("file:///Shoot/Capture/Shot%201/"));
        EXPECT_EQ(ShotURL::find(1, db), first);
        EXPECT_FALSE(ShotURL::find(std::optional<std::int64_t>(9), db).has_value());
        EXPECT_FALSE(ShotURL::find(std::optional<std::int64_t>(), db).has_value());

        const std::vector<std::pair<QUrl, std::optional<std::int64_t>>> lookups{
            {QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 1")), 1},
            {QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 1/")), 1},
            {QUrl(QStringLiteral("file:///Shoot/Capture/Shot%201")), 1},
            {QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 2")), 2},
            {QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/shot 1")), std::nullopt},
            {QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture")), std::nullopt},
        };
        // A lookup by folder matches with or without the trailing slash, and also from an already
        // encoded URL. It is case-sensitive ("shot 1" misses), and a parent folder matches
        // nothing.
        for (const auto& [url, expected] : lookups) {
            const auto found = ShotURL::find(url, db);
            EXPECT_EQ(found ? std::optional(found->shotlistID) : std::nullopt, expected)
                << url.toString().toStdString();
        }
        // A row stored in another encoding is missed: the comparison is exact.
        db.execute(
            QStringLiteral("INSERT INTO shotURL (shotlistID, path) VALUES (3, 'file:///Shoot/Odd Name/')"));
        EXPECT_FALSE(ShotURL::find(QUrl::fromLocalFile(QStringLiteral("/Shoot/Odd Name")), db).has_value());
        // filterPath uses the same matching as find, so "Shot 2" without a slash still counts one
        // row.
        EXPECT_EQ(ShotURL::all()
                      .filterPath(QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 2")))
                      .fetchCount(db),
                  1);
    });
}

// shotlistID acts as a unique key. A second insert for shot 1 replaces the first row, and save
// does the same, so the count stays at 1.
TEST(ShotURL, SecondRowOfAShotReplacesTheFirst) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        ShotURL first(1, QUrl::fromLocalFile(QStringLiteral("/A/")), false);
        insert(db, first);
        ShotURL second(1, QUrl::fromLocalFile(QStringLiteral("/B/")), true);
        insert(db, second);
        const auto rows = ShotURL::all().fetchAll(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front(), second);
        ShotURL third(1, QUrl::fromLocalFile(QStringLiteral("/C/")), false);
        save(db, third);
        EXPECT_EQ(ShotURL::find(1, db), third);
        EXPECT_EQ(ShotURL::all().fetchCount(db), 1);
    });
}

// save writes the new folder in encoded form over the shot's old row. remove deletes only its own
// shot's row, and removing id 9, which has no row, does not throw.
TEST(ShotURL, ARowSavedReplacesTheShotsRowAndARemovedOneLeavesTheOthers) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        ShotURL(1, QUrl::fromLocalFile(QStringLiteral("/Shoot/Shot 1/")), false).save(db);
        ShotURL(2, QUrl::fromLocalFile(QStringLiteral("/Shoot/Shot 2/")), true).save(db);
        const ShotURL moved(1, QUrl::fromLocalFile(QStringLiteral("/Shoot/Set/Shot 1/")), true);
        moved.save(db);
        EXPECT_EQ(ShotURL::find(1, db), moved);
        EXPECT_EQ(*db.fetchValue<QString>(QStringLiteral("SELECT path FROM shotURL WHERE shotlistID = 1")),
                  QStringLiteral("file:///Shoot/Set/Shot%201/"));
        // After this, only shot 2's row should remain.
        ShotURL::remove(1, db);
        ShotURL::remove(9, db);
        EXPECT_FALSE(ShotURL::find(std::optional<std::int64_t>(1), db).has_value());
        EXPECT_EQ(ShotURL::all().fetchCount(db), 1);
    });
}
