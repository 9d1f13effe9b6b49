/*
 * Tests the shared capture-file write and read helpers against the generic record insert and
 * against table state: insertCaptureFile, deleteCaptureFile, deleteAllCaptureFiles, captureFileAt,
 * isCaptureFileStored, storedFileSizes and updateCaptureFileMetadata. It also tests ShotURL's
 * pathExists setter. Each test opens a prepared document and usually seeds it through fixture,
 * then checks the rows after one write on its queue. Stored rows are compared as whole CaptureFile
 * values, so any field a helper drops or changes shows up as a mismatch.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/ShotURL.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// Two shots, two output patterns, and files "a.iiq" (shot 1, two outputs) and "b.iiq"
// (shot 2, one output).
void fixture(Database& db) {
    db.execute(QStringLiteral(
        "INSERT INTO shotlist (name) VALUES ('S'), ('T');"
        "INSERT INTO matchingPattern (name, pattern, isOutput) VALUES ('JPEG', 'x', 1), ('TIFF', 'y', 1);"
        "INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('a.iiq', 10, 1), ('b.iiq', 20, 2);"
        "INSERT INTO outputFile (path, captureFileId, matchingPatternId) VALUES ('a.jpg', 1, 1), "
        "('a.tif', 1, 2), ('b.jpg', 2, 1)"));
}

// Sets every metadata field to a value other than its default, so that a helper that skipped any
// field would leave a visible difference.
CaptureFile withMetadata(CaptureFile file) {
    file.starRating = 4;
    file.colorTag = ColorTag::green;
    file.exposureDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc());
    file.exposureAperture = 8.0;
    file.exposureShutterSpeed = 0.004;
    file.exposureISO = 100;
    file.metadataSource = CaptureOneMetadata::Source::cos;
    return file;
}

// Output paths in path order, used to see which outputs survive a delete or an update.
QStringList outputPaths(Database& db) {
    QStringList paths;
    for (const OutputFile& file : OutputFile::all().orderByPath().fetchAll(db)) {
        paths << file.path;
    }
    return paths;
}

} // namespace

// Each case is inserted through insertCaptureFile in one document and through the record insert in
// another. Both documents receive the same inserts in the same order, so their ids match and the
// two stored rows must be equal. The size 123456789012 needs more than 32 bits. INSERT OR IGNORE
// lets the shot rows be added once per document across the three cases.
TEST(CaptureFileWrites, AnInsertStoresWhatTheRecordInsertStores) {
    const std::vector<std::pair<const char*, CaptureFile>> cases{
        {"bare", CaptureFile(std::nullopt, QStringLiteral("A/a.iiq"), 0, 0, ColorTag::none, std::nullopt)},
        {"assigned",
         CaptureFile(std::nullopt, QStringLiteral("A/b.iiq"), 123456789012, 0, ColorTag::none, 1)},
        {"metadata",
         withMetadata(CaptureFile(std::nullopt, QStringLiteral("c.iiq"), 5, 0, ColorTag::none, 2))},
    };
    auto shared = preparedDocument();
    auto record = preparedDocument();
    for (const auto& testCase : cases) {
        const char* const name = testCase.first;
        const CaptureFile& file = testCase.second;
        const auto insertedRow = [&](DatabaseQueue& queue, bool throughShared) {
            return queue.write([&](Database& db) {
                db.execute(
                    QStringLiteral("INSERT OR IGNORE INTO shotlist (id, name) VALUES (1, 'S'), (2, 'T')"));
                CaptureFile written = file;
                if (throughShared) {
                    // insertCaptureFile sets the new id on the value it is given. The record
                    // insert leaves that to the caller, which reads lastInsertedRowID.
                    insertCaptureFile(db, written);
                } else {
                    insert(db, written);
                    written.id = db.lastInsertedRowID();
                }
                const std::optional<CaptureFile> stored = captureFileAt(db, file.path);
                EXPECT_TRUE(stored && stored->id == written.id) << name;
                return stored;
            });
        };
        const std::optional<CaptureFile> viaShared = insertedRow(*shared, true);
        ASSERT_TRUE(viaShared) << name;
        EXPECT_EQ(viaShared, insertedRow(*record, false)) << name;
        CaptureFile expected = file;
        expected.id = viaShared->id;
        EXPECT_EQ(*viaShared, expected) << name;
    }
}

// The fixture already stores a.iiq as id 1. Inserting the same path replaces that row with a new
// one, id 3, so two files remain and the a.iiq row now holds size 99 and shot 2.
TEST(CaptureFileWrites, AnInsertReplacesTheFileOfItsPath) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db);
        CaptureFile file(std::nullopt, QStringLiteral("a.iiq"), 99, 0, ColorTag::none, 2);
        insertCaptureFile(db, file);
        EXPECT_EQ(file.id, 3);
        const std::vector<CaptureFile> rows = CaptureFile::all().orderByPath().fetchAll(db);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows.front(), file);
    });
}

// Deleting by path or by id removes a.iiq together with its outputs a.jpg and a.tif, and leaves
// b.iiq and b.jpg. Path matching is exact, so "A.IIQ" deletes nothing.
TEST(CaptureFileWrites, ADeleteTakesOnlyItsFileWithItsOutputs) {
    const std::vector<std::pair<const char*, std::function<void(Database&)>>> cases{
        {"by path", [](Database& db) { deleteCaptureFile(db, QStringLiteral("a.iiq")); }},
        {"by id", [](Database& db) { deleteCaptureFile(db, std::int64_t{1}); }},
    };
    for (const auto& testCase : cases) {
        const char* const name = testCase.first;
        const std::function<void(Database&)>& remove = testCase.second;
        auto queue = preparedDocument();
        queue->write([&](Database& db) {
            fixture(db);
            remove(db);
            // A path or id that is not stored is no error.
            deleteCaptureFile(db, QStringLiteral("A.IIQ"));
            deleteCaptureFile(db, std::int64_t{7});
            EXPECT_EQ(storedFileSizes(db), (QHash<QString, std::int64_t>{{QStringLiteral("b.iiq"), 20}}))
                << name;
            EXPECT_EQ(outputPaths(db), QStringList{QStringLiteral("b.jpg")}) << name;
        });
    }
    // deleteAllCaptureFiles empties the capture files and their outputs alike.
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db);
        deleteAllCaptureFiles(db);
        EXPECT_TRUE(storedFileSizes(db).isEmpty());
        EXPECT_TRUE(outputPaths(db).isEmpty());
    });
}

// Both lookups match the path exactly: another case, a prefix or the empty path finds nothing.
// storedFileSizes maps each stored path to its size.
TEST(CaptureFileWrites, ReadsFindTheExactPath) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db);
        const std::vector<std::pair<QString, bool>> cases{
            {QStringLiteral("a.iiq"), true},
            {QStringLiteral("b.iiq"), true},
            {QStringLiteral("A.IIQ"), false},
            {QStringLiteral("a"), false},
            {QString(), false},
        };
        for (const auto& [path, stored] : cases) {
            EXPECT_EQ(isCaptureFileStored(db, path), stored) << path.toStdString();
            const std::optional<CaptureFile> file = captureFileAt(db, path);
            EXPECT_EQ(file.has_value(), stored) << path.toStdString();
            if (file) {
                EXPECT_EQ(file->path, path);
            }
        }
        EXPECT_EQ(storedFileSizes(db), (QHash<QString, std::int64_t>{{QStringLiteral("a.iiq"), 10},
                                                                     {QStringLiteral("b.iiq"), 20}}));
    });
}

// The update finds its row by id and writes the metadata. It writes fileSize only when asked (11
// against the fixture's 10), and never the path or the shot. All three outputs stay. An id with no
// row (9) throws RecordNotFoundError.
TEST(CaptureFileWrites, AMetadataUpdateWritesTheMetadataAndTheSizeOnlyWhenAsked) {
    for (const bool withSize : {false, true}) {
        auto queue = preparedDocument();
        queue->write([&](Database& db) {
            fixture(db);
            CaptureFile changed = withMetadata(*captureFileAt(db, QStringLiteral("a.iiq")));
            changed.fileSize = 11;
            // Never written: the row keeps its path and its shot.
            changed.path = QStringLiteral("elsewhere.iiq");
            changed.shotlistID = 2;
            updateCaptureFileMetadata(db, changed, withSize);

            CaptureFile expected = withMetadata(
                CaptureFile(1, QStringLiteral("a.iiq"), withSize ? 11 : 10, 0, ColorTag::none, 1));
            EXPECT_EQ(captureFileAt(db, QStringLiteral("a.iiq")), expected) << withSize;
            EXPECT_EQ(outputPaths(db).size(), 3) << withSize;

            CaptureFile gone = changed;
            gone.id = 9;
            EXPECT_THROW(updateCaptureFileMetadata(db, gone, withSize), RecordNotFoundError) << withSize;
        });
    }
}

// setPathExists changes only the row of the given shot id, and leaves that row's path as it was.
// For an id with no ShotURL row (3) it adds no row, so find still gives none.
TEST(ShotURL, SettingWhetherTheFolderExistsChangesOnlyThatShotsRow) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        ShotURL first(1, QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 1/")), false);
        insert(db, first);
        ShotURL second(2, QUrl::fromLocalFile(QStringLiteral("/Shoot/Capture/Shot 2/")), true);
        insert(db, second);
        ShotURL::setPathExists(1, true, db);
        ShotURL::setPathExists(2, false, db);
        ShotURL::setPathExists(3, true, db);
        EXPECT_TRUE(ShotURL::find(1, db)->pathExists);
        EXPECT_FALSE(ShotURL::find(2, db)->pathExists);
        EXPECT_EQ(ShotURL::find(1, db)->path, first.path);
        EXPECT_FALSE(ShotURL::find(3, db));
    });
}
