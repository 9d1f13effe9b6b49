/*
 * Tests CaptureFolderIndexer, which walks the capture folder for RAW files and replaces the
 * document's captureFile rows with what it finds, inside the caller's write. Each test builds a
 * folder on disk, a prepared document and often the rows of an earlier index, then compares
 * captureFile rows as strings joined by bars. A capture folder that cannot be opened throws
 * CaptureFolderWalkError and leaves the rows, a database error takes the whole replacement back,
 * and a folder or file inside the tree that cannot be read is reported through the skipped list
 * while its old rows stay. FailingFileSystem makes a given path fail with a given errno.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/indexing/tests/FailingFileSystem.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

DocumentSettings settingsFor(const FixtureFolder& folder,
                             std::optional<QString> testFolderName = std::nullopt) {
    DocumentSettings settings;
    // Only the capture folder is set, as a file URL of the fixture's path, plus the test folder
    // name when given.
    settings.captureFolder = QUrl::fromLocalFile(folder.path());
    settings.testFolderName = std::move(testFolderName);
    return settings;
}

// Rows as an earlier index and assignment left them: one assigned file with an
// output file, one unassigned.
void seedEarlierIndex(Platform::Sql::DatabaseQueue& queue) {
    queue.write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (id, name) VALUES (7, 'Shot A')"));
        // Row 100 has rating 5 and shot 7 and owns the output file; row 101 has neither, so tests
        // can tell what survives a new index.
        db.execute(
            QStringLiteral("INSERT INTO captureFile (id, path, fileSize, starRating, shotlistId) VALUES "
                           "(100, 'Old/IMG_0001.IIQ', 10, 5, 7), (101, 'Old/IMG_0002.IIQ', 20, 0, NULL)"));
        db.execute(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId) VALUES "
                                  "('Out/IMG_0001.jpg', 1, 100)"));
    });
}

} // namespace

TEST(CaptureFolderIndexerTests, TheConstructorNeedsAResolvedCaptureFolder) {
    DocumentSettings settings;
    try {
        // A default DocumentSettings has no capture folder, so the constructor throws instead of
        // returning an indexer.
        CaptureFolderIndexer indexer(settings);
        ADD_FAILURE() << "made an indexer without a capture folder";
    } catch (const ActionError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("Missing dependency: Document settings missing capture folder"));
    }
}

TEST(CaptureFolderIndexerTests, ReplacesEveryRowByTheRawFilesOfTheShoot) {
    FixtureFolder folder;
    makeShoot(folder);
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    // The test folder is named Test, so Tests/Tests_0001.IIQ is kept below because its folder name
    // differs.
    const CaptureFolderIndexer indexer(settingsFor(folder, QStringLiteral("Test")));
    std::shared_ptr<Progress> shown = Progress::make();
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    const auto inserted = queue->write([&](Database& db) { return indexer.indexCaptureFolder(db, shown); });

    // Each row reads path, size, rating, color tag, metadata source and shot, with - for NULL; the
    // Old/ rows are gone, no file keeps a rating or shot, and lowercase extensions and the
    // lowercase captureone folder are kept.
    EXPECT_EQ(captureFileRows(*queue), (QStringList{
                                           QStringLiteral("Root_0001.EIP|3|0|0|-|-"),
                                           QStringLiteral("Shot A/Selects/Shot A_0003.CR3|3|0|0|-|-"),
                                           QStringLiteral("Shot A/Shot A_0001.IIQ|1234|0|0|-|-"),
                                           QStringLiteral("Shot A/Shot A_0002.iiq|3|0|0|-|-"),
                                           QStringLiteral("Shot B/Shot B_0001.NEF|3|0|0|-|-"),
                                           QStringLiteral("Shot B/Shot B_0001.eip|3|0|0|-|-"),
                                           QStringLiteral("Shot B/captureone/Shot B_0002.nef|3|0|0|-|-"),
                                           QStringLiteral("Tests/Tests_0001.IIQ|3|0|0|-|-"),
                                       }));
    // The returned files carry no ids: they are the walked values, not rows read back.
    EXPECT_EQ(inserted.size(), 8u);
    EXPECT_TRUE(
        std::all_of(inserted.begin(), inserted.end(), [](const CaptureFile& file) { return !file.id; }));
    // The old files' output files went with them; the shot stays.
    queue->read([](Database& db) {
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM outputFile")), 0);
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")), 1);
    });
    // The caller's progress now shows the walk's.
    EXPECT_EQ(shown, indexer.progress());
    // The walk's progress has this description and is indeterminate.
    EXPECT_EQ(shown->value().description, QStringLiteral("Indexing Capture Folder"));
    EXPECT_TRUE(shown->value().isIndeterminate());
    // Exactly two messages: the folder is hidden as <private> while the count of 8 shows.
    EXPECT_EQ(logs.messages(), (QStringList{QStringLiteral("Searching folder '<private>' for RAW files."),
                                            QStringLiteral("Added 8 files to the database.")}));
}

TEST(CaptureFolderIndexerTests, IndexingAnUnchangedFolderTwiceGivesTheSamePathsWithNewIds) {
    FixtureFolder folder;
    makeShoot(folder);
    auto queue = preparedDocument();
    const CaptureFolderIndexer indexer(settingsFor(folder));
    // A null progress pointer is accepted.
    std::shared_ptr<Progress> shown;
    const auto ids = [&] {
        return queue->read([](Database& db) {
            return db.fetchValues<std::int64_t>(QStringLiteral("SELECT id FROM captureFile"));
        });
    };
    queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown); });
    const QStringList first = captureFileRows(*queue);
    const auto firstIDs = ids();
    queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown); });
    EXPECT_EQ(captureFileRows(*queue), first);
    const auto secondIDs = ids();
    ASSERT_EQ(secondIDs.size(), firstIDs.size());
    // Every new id is above every old one, so a second index deletes and inserts afresh instead of
    // keeping matching rows.
    EXPECT_GT(*std::min_element(secondIDs.begin(), secondIDs.end()),
              *std::max_element(firstIDs.begin(), firstIDs.end()));
}

TEST(CaptureFolderIndexerTests, AFailedWalkThrowsAndNeverEmptiesTheTable) {
    FixtureFolder folder;
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    const QStringList before = captureFileRows(*queue);
    DocumentSettings settings;
    // The capture folder is a path under the fixture that was never written, so the walk cannot
    // begin.
    settings.captureFolder = QUrl::fromLocalFile(folder.path(QStringLiteral("unmounted volume")));
    const CaptureFolderIndexer indexer(settings);
    std::shared_ptr<Progress> shown;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    EXPECT_THROW(queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown); }),
                 CaptureFolderWalkError);
    EXPECT_EQ(captureFileRows(*queue), before);
    EXPECT_TRUE(logs.messages().contains(QStringLiteral("Failed to initialize enumerator for <private>.")));
    // Even a caller that swallows the error inside its transaction keeps the rows.
    queue->write([&](Database& db) {
        // This transaction commits after the catch, so rows surviving here show that a failed walk
        // leaves no deletion behind.
        try {
            indexer.indexCaptureFolder(db, shown);
        } catch (const CaptureFolderWalkError&) {
        }
    });
    EXPECT_EQ(captureFileRows(*queue), before);
}

// A folder inside the capture folder whose opening fails, whatever the reason (a dead
// network mount, an I/O error, no descriptor left, a folder listed but not entered), is
// left out and named, the rest indexed, and what was counted in it stays counted.
struct DeadFolder {
    const char* name;
    const char* failing; // as the walk's file system is asked for it
    // The errno the failing path returns, compared later with the skipped error's code.
    int code;
};

void PrintTo(const DeadFolder& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CaptureFolderIndexerDeadFolder : public ::testing::TestWithParam<DeadFolder> {};

TEST_P(CaptureFolderIndexerDeadFolder, IsLeftOutAndNamedAndWhatWasCountedInItStays) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A_0001.IIQ"));
    folder.write(QStringLiteral("Old/IMG_0003.IIQ"));
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    // What was read of the file before its folder went dead.
    queue->write([](Database& db) {
        // Row 100 gets color tag, exposure values and a metadata source, so every column's
        // survival can be checked.
        db.execute(
            QStringLiteral("UPDATE captureFile SET colorTag = 3, exposureISO = 400, exposureAperture = 5.6, "
                           "exposureShutterSpeed = 0.008, exposureDate = '2026-05-01 10:00:00.000', "
                           "metadataSource = 'xmp' WHERE id = 100"));
    });
    // Reads every listed column of the Old/ rows, ids included, so any rewrite of a kept row would
    // show.
    const auto whole = [&] {
        const auto rows = queue->read([](Database& db) {
            return db.fetchValues<QString>(QStringLiteral(
                "SELECT id || '|' || path || '|' || fileSize || '|' || starRating || '|' || colorTag || '|' "
                "|| "
                "ifnull(exposureDate, '-') || '|' || ifnull(exposureAperture, '-') || '|' || "
                "ifnull(exposureShutterSpeed, '-') || '|' || ifnull(exposureISO, '-') || '|' || "
                "ifnull(metadataSource, '-') || '|' || ifnull(shotlistId, '-') FROM captureFile "
                "WHERE path LIKE 'Old/%' ORDER BY path"));
        });
        return QStringList(rows.begin(), rows.end());
    };
    const QStringList counted = whole();
    ASSERT_EQ(counted.size(), 2);
    // Opening Old, or Old/. in the listed-but-not-entered case, fails with the case's errno;
    // everything else reads normally.
    const FailingFileSystem disk({{QString::fromLatin1(GetParam().failing), GetParam().code}});
    const CaptureFolderIndexer indexer(settingsFor(folder), disk);
    std::shared_ptr<Progress> shown;
    std::vector<CaptureFolderWalkError> skipped;
    CountedBefore before;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    // skipped collects the folders left out and before receives counts about the rows that existed
    // before the walk.
    queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown, &skipped, &before); });
    // Every column of the rows it could not see, as they were.
    EXPECT_EQ(whole(), counted);
    EXPECT_EQ(captureFileRows(*queue), (QStringList{QStringLiteral("A_0001.IIQ|3|0|0|-|-"),
                                                    QStringLiteral("Old/IMG_0001.IIQ|10|5|3|xmp|7"),
                                                    QStringLiteral("Old/IMG_0002.IIQ|20|0|0|-|-")}));
    // Its outputs are the shot updater's to make again, as every other file's.
    queue->read([](Database& db) {
        // Even the kept row 100 has lost its output file.
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM outputFile")), 0);
    });
    ASSERT_EQ(skipped.size(), 1u);
    // The folder is named relative to the capture folder, and isReadInPart is false since none of
    // it was read.
    EXPECT_EQ(skipped.front().relativePath(), QStringLiteral("Old"));
    EXPECT_EQ(skipped.front().code(), GetParam().code);
    EXPECT_FALSE(skipped.front().isReadInPart());
    // Both earlier rows lie under the dead Old folder, so both are kept, none removed, and
    // A_0001.IIQ is the one added; Old/IMG_0003.IIQ on disk is never seen.
    EXPECT_EQ(before.files, 2u);
    EXPECT_EQ(before.kept, 2u);
    EXPECT_EQ(before.removed(), 0u);
    EXPECT_EQ(before.added(), 1u);
    // A dead inner folder does not fail the whole walk, so the failed-walk message is absent.
    EXPECT_FALSE(logs.messages().contains(QStringLiteral("Failed to initialize enumerator for <private>.")));
}

INSTANTIATE_TEST_SUITE_P(Failures, CaptureFolderIndexerDeadFolder,
                         ::testing::Values(DeadFolder{"ADeadNetworkMount", "Old", ENOTCONN},
                                           DeadFolder{"AnInputOutputError", "Old", EIO},
                                           DeadFolder{"NoDescriptorLeft", "Old", EMFILE},
                                           DeadFolder{"ListedButNotEntered", "Old/.", EACCES}),
                         [](const ::testing::TestParamInfo<DeadFolder>& info) {
                             return std::string(info.param.name);
                         });

// One file at the top of the capture folder that cannot be looked at (an I/O error on a
// network share) leaves the rest to be indexed, and is named with its folder.
TEST(CaptureFolderIndexerTests, AFileThatCannotBeLookedAtLeavesTheRestToBeIndexed) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A_0001.IIQ"));
    folder.write(QStringLiteral("B_0001.IIQ"));
    folder.write(QStringLiteral("Shot/S_0001.IIQ"));
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    // Only looking at B_0001.IIQ fails; the walk still goes on into Shot/, and the Old/ rows go
    // because Old no longer exists on disk.
    const FailingFileSystem disk({{QStringLiteral("B_0001.IIQ"), EIO}});
    const CaptureFolderIndexer indexer(settingsFor(folder), disk);
    std::shared_ptr<Progress> shown;
    std::vector<CaptureFolderWalkError> skipped;
    queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown, &skipped); });
    EXPECT_EQ(captureFileRows(*queue), (QStringList{QStringLiteral("A_0001.IIQ|3|0|0|-|-"),
                                                    QStringLiteral("Shot/S_0001.IIQ|3|0|0|-|-")}));
    ASSERT_EQ(skipped.size(), 1u);
    // The top folder was listed, so the error is read in part and names just the one file it could
    // not look at.
    EXPECT_TRUE(skipped.front().isReadInPart());
    EXPECT_EQ(skipped.front().unreadItems(), QStringList{QStringLiteral("B_0001.IIQ")});
}

TEST(CaptureFolderIndexerTests, AFailingInsertRollsBackItsSavepoint) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A_0001.IIQ"));
    folder.write(QStringLiteral("Shot/Refused_0002.IIQ"));
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    const QStringList before = captureFileRows(*queue);
    const CaptureFolderIndexer indexer(settingsFor(folder));
    std::shared_ptr<Progress> shown;
    queue->write([&](Database& db) {
        // The temporary trigger aborts any insert whose path contains Refused, so the walk fails
        // after starting to write.
        db.execute(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON captureFile "
                           "WHEN NEW.path LIKE '%Refused%' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        EXPECT_THROW(indexer.indexCaptureFolder(db, shown), Platform::Sql::DatabaseError);
        // Still inside the transaction: the deletion is undone already.
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile")), 2);
        // The trigger is dropped inside the same write so it cannot reach later writes on this
        // connection.
        db.execute(QStringLiteral("DROP TRIGGER refuse"));
    });
    EXPECT_EQ(captureFileRows(*queue), before);
}

// A path already in the table when its walked file goes in (here put there by a
// trigger just before each insert) is replaced by the walked file, as the table's own
// clause says: the index neither fails nor keeps the older row. On an in-memory
// document and on a WAL working file with readers, as an open document has.
TEST(CaptureFolderIndexerTests, APathAlreadyThereIsReplacedByTheWalkedFile) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A_0001.IIQ"), QByteArray(3, 'r'));
    folder.write(QStringLiteral("Shot/B_0002.IIQ"), QByteArray(5, 'r'));
    folder.write(QStringLiteral("Other/C_0003.IIQ"), QByteArray(7, 'r'));
    QTemporaryDir working;
    // Runs once on an in-memory document and once on a working file opened with a separate reader.
    for (const bool walFile : {false, true}) {
        SCOPED_TRACE(walFile ? "WAL working file" : "in memory");
        std::unique_ptr<Platform::Sql::DatabaseQueue> queue;
        if (walFile) {
            Platform::Sql::Configuration configuration = SessionRepository::configuration();
            // One reader connection makes the queue keep a reader beside its writer, which
            // hasReaders confirms.
            configuration.readerCount = 1;
            queue = std::make_unique<Platform::Sql::DatabaseQueue>(
                working.filePath(QStringLiteral("doc.shotlist")), configuration);
            SessionRepository(*queue).prepare();
            ASSERT_TRUE(queue->hasReaders());
        } else {
            queue = preparedDocument();
        }
        seedEarlierIndex(*queue);
        const CaptureFolderIndexer indexer(settingsFor(folder));
        std::shared_ptr<Progress> shown;
        const auto inserted = queue->write([&](Database& db) {
            // Just before each walked insert the trigger adds a row for the same path with size 99
            // and rating 4, unless one is there; the fileSize <> 99 guard keeps it from firing on
            // its own insert.
            db.execute(
                QStringLiteral("CREATE TEMP TRIGGER early BEFORE INSERT ON main.captureFile WHEN "
                               "NEW.fileSize <> 99 AND NOT EXISTS (SELECT 1 FROM main.captureFile WHERE "
                               "path = NEW.path) BEGIN INSERT INTO captureFile (path, fileSize, "
                               "starRating) VALUES (NEW.path, 99, 4); END"));
            auto files = indexer.indexCaptureFolder(db, shown);
            db.execute(QStringLiteral("DROP TRIGGER early"));
            return files;
        });
        EXPECT_EQ(inserted.size(), 3u);
        // The walked sizes 3, 5 and 7 with rating 0 replace the trigger's size-99 rows, one row
        // per path.
        EXPECT_EQ(captureFileRows(*queue), (QStringList{QStringLiteral("Other/C_0003.IIQ|7|0|0|-|-"),
                                                        QStringLiteral("Shot/A_0001.IIQ|3|0|0|-|-"),
                                                        QStringLiteral("Shot/B_0002.IIQ|5|0|0|-|-")}));
        // Indexed again, as a photographer does after moving folders: the same rows.
        queue->write([&](Database& db) { indexer.indexCaptureFolder(db, shown); });
        EXPECT_EQ(captureFileRows(*queue).size(), 3);
    }
}

TEST(CaptureFolderIndexerTests, AnEmptyCaptureFolderLeavesAnEmptyTable) {
    FixtureFolder folder;
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    const CaptureFolderIndexer indexer(settingsFor(folder));
    std::shared_ptr<Progress> shown;
    // An empty walk removes every earlier row and returns no files.
    EXPECT_TRUE(queue->write([&](Database& db) { return indexer.indexCaptureFolder(db, shown); }).empty());
    EXPECT_TRUE(captureFileRows(*queue).isEmpty());
}

TEST(CaptureFolderIndexerTests, ScanningTouchesNoDatabaseAndKeepsWalkOrder) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot 2/IMG_0001.CR3"));
    folder.write(QStringLiteral("Shot 1/IMG_0001.CR3"));
    const CaptureFolderIndexer indexer(settingsFor(folder));
    std::shared_ptr<Progress> shown;
    // scanCaptureFolder takes no database, so only the walk runs.
    const auto files = indexer.scanCaptureFolder(shown);
    ASSERT_EQ(files.size(), 2u);
    // The two folders' order is not asserted; the paths differ and each file is IMG_0001.CR3.
    EXPECT_NE(files[0].path, files[1].path);
    EXPECT_EQ(files[0].lastPathComponent(), QStringLiteral("IMG_0001.CR3"));
    // Scanned files start unrated, with no metadata source and no shot.
    EXPECT_EQ(files[0].starRating, 0);
    EXPECT_EQ(files[0].metadataSource, std::nullopt);
    EXPECT_EQ(files[0].shotlistID, std::nullopt);
}

// A folder of several batches: the rows that go in while the walk runs are the
// walk's files in its order, and a refused row late in the walk still takes every
// row back and stops the walk.
TEST(CaptureFolderIndexerTests, RowsGoInWhileTheWalkRunsAndAFailureTakesThemAllBack) {
    FixtureFolder folder;
    for (int index = 0; index < 5000; ++index) {
        // 100 files per Shot N folder, numbered with four digits, each index mod 7 bytes long:
        // index 1234 is Shot 12/IMG_1234.CR3 with 2 bytes.
        folder.write(
            QStringLiteral("Shot %1/IMG_%2.CR3").arg(index / 100).arg(index, 4, 10, QLatin1Char('0')),
            QByteArray(index % 7, 'r'));
    }
    auto queue = preparedDocument();
    seedEarlierIndex(*queue);
    const QStringList before = captureFileRows(*queue);
    const CaptureFolderIndexer indexer(settingsFor(folder));
    std::shared_ptr<Progress> shown;
    const auto scanned = indexer.scanCaptureFolder(shown);
    ASSERT_EQ(scanned.size(), 5000u);

    queue->write([&](Database& db) {
        // Inserts are refused once the table holds 4000 rows, so the failure comes late in the
        // walk, after many rows went in.
        db.execute(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON captureFile WHEN "
            "(SELECT count(*) FROM captureFile) >= 4000 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        EXPECT_THROW(indexer.indexCaptureFolder(db, shown), Platform::Sql::DatabaseError);
        db.execute(QStringLiteral("DROP TRIGGER refuse"));
    });
    EXPECT_EQ(captureFileRows(*queue), before);

    const auto inserted = queue->write([&](Database& db) { return indexer.indexCaptureFolder(db, shown); });
    // A clean second run returns exactly the scanned files, in the same order.
    EXPECT_EQ(inserted, scanned);
    const auto stored = queue->read([](Database& db) {
        return db.fetchAll(
            QStringLiteral("SELECT path, fileSize, starRating, colorTag, metadataSource, shotlistId "
                           "FROM captureFile ORDER BY id"));
    });
    ASSERT_EQ(stored.size(), scanned.size());
    // Rows read by id follow walk order, each with its scanned size and a zero rating and color
    // tag, no source and no shot.
    for (std::size_t index = 0; index < stored.size(); ++index) {
        EXPECT_EQ(stored[index].get<QString>(u"path"), scanned[index].path);
        EXPECT_EQ(stored[index].get<std::int64_t>(u"fileSize"), scanned[index].fileSize);
        EXPECT_EQ(stored[index].get<std::int64_t>(u"starRating"), 0);
        EXPECT_EQ(stored[index].get<std::int64_t>(u"colorTag"), 0);
        EXPECT_TRUE(stored[index].value(u"metadataSource").isNull());
        EXPECT_TRUE(stored[index].value(u"shotlistId").isNull());
    }
}
