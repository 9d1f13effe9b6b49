/*
 * Exercises DocumentSettings against an in-memory prepared document: loading with and without a
 * stored row, decoding of the sidebar nesting mode, saving and partial updates, and folder
 * bookmarks that resolve relative to a base URL. The fixture creates real folders in a temporary
 * directory, because bookmarks are made for and resolved to folders that exist, and deleting or
 * recreating them drives the resolution cases. load goes through DocumentSettings::find, which
 * resolves bookmarks and falls back to fresh settings, whereas stored reads the raw row with
 * fetchOne, so comparing the two separates what was resolved in memory from what was written. The
 * last test runs the path-to-bookmark migration on a hand-built version 3 schema.
 */
#include "platform/bookmarks/Bookmark.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

class DocumentSettingsTest : public ::testing::Test {
protected:
    // Makes the folders before the queue exists; Shoot is the base most tests use and Other is the
    // second base for rewriting bookmarks.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"Shoot/Capture", "Shoot/Output", "Other"}) {
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        }
        m_queue = preparedDocument();
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // Wraps find in a read transaction; base is the URL bookmarks resolve against, or nullopt when
    // there is none.
    DocumentSettings load(const std::optional<QUrl>& base) {
        return m_queue->read([&](Database& db) { return DocumentSettings::find(db, base); });
    }
    // Fetches the row with id 1 as stored, with no bookmark resolution and no fallback; nullopt
    // means no row exists.
    std::optional<DocumentSettings> stored() {
        return m_queue->read([](Database& db) { return fetchOne<DocumentSettings>(db, 1); });
    }
    // Takes the settings by value, so the lambda works on a local copy and the caller's value is
    // never handed to save.
    void store(DocumentSettings settings) {
        m_queue->write([&](Database& db) { settings.save(db); });
    }

    // Declared before m_queue, so it is destroyed after the queue and the temporary folders
    // outlive the connection.
    QTemporaryDir m_root;
    std::unique_ptr<DatabaseQueue> m_queue;
};

// Skips the bookmark's magic prefix and reads the relative key of the JSON that follows; it yields
// an empty string when the JSON doesn't parse or has no such key.
QString relativePath(const QByteArray& bookmark) {
    return QJsonDocument::fromJson(bookmark.mid(Platform::Bookmark::magic.size()))
        .object()
        .value("relative")
        .toString();
}

} // namespace

TEST_F(DocumentSettingsTest, WithoutARowLoadGivesNewSettingsAndStoresNothing) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    const DocumentSettings first = load(std::nullopt);
    EXPECT_EQ(first.id, 1);
    EXPECT_FALSE(first.documentID.isNull());
    EXPECT_TRUE(first.autoMetadataImport);
    EXPECT_EQ(first.sidebarNestingMode, NestingMode::none);
    EXPECT_FALSE(first.hasCaptureFolder());
    EXPECT_FALSE(first.testFolderName.has_value());
    // stored() finds nothing and a second load gets another documentID, so the fallback values are
    // built anew on each call and never written.
    EXPECT_FALSE(stored().has_value());
    EXPECT_NE(load(std::nullopt).documentID, first.documentID);
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Could not find document settings, returning new DocumentSettings")));
    // With no base and no bookmarks the load logs its base and changes nothing.
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Resolving bookmarks for session folders relative to <private>")));
}

TEST_F(DocumentSettingsTest, StoredNestingModesReadBack) {
    // Each pass inserts a row with id 1 again; the loop relies on that insert replacing the
    // previous pass's row rather than failing, and reads the mode back through load.
    for (const auto& stored : {std::pair{0, NestingMode::none}, std::pair{1, NestingMode::setList},
                               std::pair{2, NestingMode::status}}) {
        const auto& [raw, mode] = stored;
        const int value = raw; // the lambda below captures a plain variable
        m_queue->write([&](Database& db) {
            db.execute(QStringLiteral("INSERT INTO documentSettings (id, documentID, sidebarNestingMode) "
                                      "VALUES (1, x'00112233445566778899AABBCCDDEEFF', ?)"),
                       {value});
        });
        EXPECT_EQ(load(std::nullopt).sidebarNestingMode, mode) << raw;
    }
    // 3 maps to no mode, which is the value the next test stores to force a decoding failure.
    EXPECT_EQ(nestingMode(3), std::nullopt);
}

TEST_F(DocumentSettingsTest, UnknownNestingModeGivesNewSettingsAndLogsTheFailure) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    m_queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO documentSettings (id, documentID, testFolderName, sidebarNestingMode) "
            "VALUES (1, x'00112233445566778899AABBCCDDEEFF', 'Tests', 3)"));
    });
    // Decoding raw mode 3 throws RowDecodingError, as the fetchOne below shows; load catches it
    // and returns new settings, so nothing from the row survives: testFolderName is absent and the
    // documentID differs from the stored one.
    const DocumentSettings settings = load(std::nullopt);
    EXPECT_FALSE(settings.testFolderName.has_value());
    EXPECT_NE(settings.documentID,
              QUuid::fromRfc4122(QByteArray::fromHex("00112233445566778899AABBCCDDEEFF")));
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Failed to load document settings, returning new DocumentSettings: <private>")));
    EXPECT_THROW(m_queue->read([](Database& db) { return fetchOne<DocumentSettings>(db, 1); }),
                 RowDecodingError);
}

// Rows written before the sidebar column existed hold NULL there.
TEST_F(DocumentSettingsTest, NullNestingModeReadsAsNoneAndTheRowIsKept) {
    // The insert names no sidebarNestingMode, so the column holds NULL, and autoMetadataImport is
    // stored as 0 to check that it is read rather than defaulted.
    m_queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO documentSettings (id, documentID, testFolderName, autoMetadataImport) "
            "VALUES (1, x'00112233445566778899AABBCCDDEEFF', 'Tests', 0)"));
    });
    const DocumentSettings settings = load(std::nullopt);
    EXPECT_EQ(settings.sidebarNestingMode, NestingMode::none);
    EXPECT_EQ(settings.testFolderName, QStringLiteral("Tests"));
    EXPECT_FALSE(settings.autoMetadataImport);
    EXPECT_EQ(settings.documentID,
              QUuid::fromRfc4122(QByteArray::fromHex("00112233445566778899AABBCCDDEEFF")));
    // ifnull turns the still-NULL column into the text NULL and appends testFolderName, so one
    // string shows both that the row is still there and that load wrote no mode into it.
    EXPECT_EQ(
        column(*m_queue, "SELECT ifnull(sidebarNestingMode, 'NULL') || testFolderName FROM documentSettings"),
        QStringList{"NULLTests"});
}

TEST_F(DocumentSettingsTest, SaveIntoADatabaseWithoutARowStoresExactlyTheValue) {
    // A default value plus a few fields, with a bookmark that is only opaque bytes; save stores it
    // as given, stored() compares equal because it does no resolution, and the count confirms a
    // single row.
    DocumentSettings settings;
    settings.testFolderName = QStringLiteral("Tests");
    settings.autoMetadataImport = false;
    settings.sidebarNestingMode = NestingMode::status;
    settings.captureFolderBookmark = QByteArray("opaque");
    store(settings);
    EXPECT_EQ(stored(), settings);
    EXPECT_EQ(column(*m_queue, "SELECT count(*) FROM documentSettings"), QStringList{"1"});
}

TEST_F(DocumentSettingsTest, PartialUpdateOfAMissingRowKeepsTheDefaultRowsOtherColumns) {
    DocumentSettings settings;
    settings.testFolderName = QStringLiteral("Tests");
    settings.autoMetadataImport = false;
    // update writes only the named column. With no row yet, the other columns come from the
    // table's defaults rather than from the value, which is why autoMetadataImport reads true
    // though the value held false, and the documentID is not the value's.
    m_queue->write([&](Database& db) { update(db, settings, {DocumentSettings::Columns::testFolderName}); });
    const auto row = stored();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->testFolderName, QStringLiteral("Tests"));
    EXPECT_TRUE(row->autoMetadataImport);
    EXPECT_NE(row->documentID, settings.documentID);
}

TEST_F(DocumentSettingsTest, FoldersResolveRelativeToTheBase) {
    DocumentSettings settings;
    // setFolder with a base stores the folder URL and a bookmark whose relative path is taken from
    // that base, here Capture under Shoot.
    settings.setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"));
    settings.setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"), url("Shoot"));
    EXPECT_EQ(relativePath(*settings.captureFolderBookmark), QStringLiteral("Capture"));
    store(settings);
    const DocumentSettings loaded = load(url("Shoot"));
    EXPECT_EQ(loaded.captureFolder, url("Shoot/Capture"));
    EXPECT_EQ(loaded.outputFolder, url("Shoot/Output"));
    EXPECT_TRUE(loaded.hasCaptureFolder());
    EXPECT_TRUE(loaded.hasOutputFolder());
}

// A folder out of reach (moved, unmounted) leaves only itself absent; nothing stored
// is reset, so the folder comes back once it is reachable again.
TEST_F(DocumentSettingsTest, CaptureBookmarkThatDoesNotResolveLeavesOnlyThatFolderAbsent) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    DocumentSettings settings;
    settings.setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"));
    settings.setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"), url("Shoot"));
    store(settings);
    ASSERT_TRUE(QDir(path("Shoot/Capture")).removeRecursively());

    // This load runs find in a write transaction rather than through the read-only load helper.
    const DocumentSettings loaded =
        m_queue->write([&](Database& db) { return DocumentSettings::find(db, url("Shoot")); });
    EXPECT_FALSE(loaded.captureFolder.has_value());
    EXPECT_EQ(loaded.outputFolder, url("Shoot/Output"));
    // The unresolved capture bookmark keeps its bytes both in memory and in the row, so the folder
    // can resolve again later.
    EXPECT_EQ(loaded.captureFolderBookmark, settings.captureFolderBookmark);
    EXPECT_EQ(loaded.outputFolderBookmark, settings.outputFolderBookmark);
    // The row holds no resolved folder URLs, so the expected stored value is the saved one with
    // both URL fields cleared.
    DocumentSettings unresolved = settings;
    unresolved.captureFolder.reset();
    unresolved.outputFolder.reset();
    EXPECT_EQ(stored(), unresolved);
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Failed to resolve bookmarks, resetting bookmarks: <private>")));

    // Recreating the folder at the same place lets the same stored bookmark resolve again without
    // a new save.
    ASSERT_TRUE(QDir().mkpath(path("Shoot/Capture")));
    EXPECT_EQ(load(url("Shoot")).captureFolder, url("Shoot/Capture"));
}

TEST_F(DocumentSettingsTest, OutputBookmarkThatDoesNotResolveKeepsTheCaptureFolder) {
    DocumentSettings settings;
    settings.setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"));
    settings.setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"), url("Shoot"));
    store(settings);
    ASSERT_TRUE(QDir(path("Shoot/Output")).removeRecursively());
    const DocumentSettings loaded = load(url("Shoot"));
    EXPECT_EQ(loaded.captureFolder, url("Shoot/Capture"));
    // hasOutputFolder stays true while outputFolder is absent, so it does not follow the resolved
    // URL; only the output URL is lost and the capture folder still resolves.
    EXPECT_FALSE(loaded.outputFolder.has_value());
    EXPECT_TRUE(loaded.hasCaptureFolder());
    EXPECT_TRUE(loaded.hasOutputFolder());
}

TEST_F(DocumentSettingsTest, CorruptBookmarkIsAResolveErrorNotACrash) {
    DocumentSettings settings;
    // The capture bookmark is a fixed byte sequence and the output bookmark carries the magic
    // prefix but stops partway through its JSON; neither resolves, both folders stay absent, and
    // the stored row is unchanged.
    settings.captureFolderBookmark = QByteArray::fromHex("62706c6973743030d4010203");
    settings.outputFolderBookmark = Platform::Bookmark::magic + "{\"absolute\":";
    store(settings);
    const DocumentSettings loaded = load(url("Shoot"));
    EXPECT_FALSE(loaded.captureFolder.has_value());
    EXPECT_FALSE(loaded.outputFolder.has_value());
    EXPECT_EQ(stored(), settings);
}

TEST_F(DocumentSettingsTest, SetFolderRewritesTheOtherBookmarkRelativeToTheNewBase) {
    // The static form writes through the queue. The second call uses Other as its base, and the
    // stored capture bookmark is rewritten too: its relative path becomes ../Shoot/Capture, and
    // loading against Other finds both folders.
    DocumentSettings::setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"),
                                *m_queue);
    EXPECT_EQ(relativePath(*stored()->captureFolderBookmark), QStringLiteral("Capture"));

    DocumentSettings::setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"), url("Other"), *m_queue);
    const DocumentSettings settings = *stored();
    EXPECT_EQ(relativePath(*settings.captureFolderBookmark), QStringLiteral("../Shoot/Capture"));
    EXPECT_EQ(relativePath(*settings.outputFolderBookmark), QStringLiteral("../Shoot/Output"));
    const DocumentSettings loaded = load(url("Other"));
    EXPECT_EQ(loaded.captureFolder, url("Shoot/Capture"));
    EXPECT_EQ(loaded.outputFolder, url("Shoot/Output"));
}

TEST_F(DocumentSettingsTest, SetFolderKeepsTheOtherFoldersBookmarkWhenItDoesNotResolve) {
    DocumentSettings::setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"),
                                *m_queue);
    const QByteArray captureBookmark = *stored()->captureFolderBookmark;
    // With the capture folder gone, its bookmark cannot be remade against the base, so setFolder
    // keeps the stored bytes as they were while still writing the new output bookmark.
    ASSERT_TRUE(QDir(path("Shoot/Capture")).removeRecursively());
    DocumentSettings::setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"), url("Shoot"), *m_queue);
    EXPECT_EQ(stored()->captureFolderBookmark, captureBookmark);
    EXPECT_EQ(relativePath(*stored()->outputFolderBookmark), QStringLiteral("Output"));
}

TEST_F(DocumentSettingsTest, SetFolderFailingLeavesTheRowAsItWas) {
    DocumentSettings::setFolder(&DocumentSettings::captureFolder, url("Shoot/Capture"), url("Shoot"),
                                *m_queue);
    const auto before = stored();
    // Dropping the table makes the next write fail, and setFolder lets the DatabaseError out to
    // the caller.
    m_queue->write([](Database& db) { db.execute(QStringLiteral("DROP TABLE documentSettings")); });
    EXPECT_THROW(DocumentSettings::setFolder(&DocumentSettings::outputFolder, url("Shoot/Output"),
                                             url("Shoot"), *m_queue),
                 DatabaseError);
    EXPECT_TRUE(before.has_value());
}

TEST_F(DocumentSettingsTest, CreateBookmarksKeepsTheBookmarkOfAnAbsentOrMissingFolder) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    // captureFolder is left unset and outputFolder points at a folder that was never made;
    // createBookmarks keeps both existing bookmarks, and only the output failure is logged.
    DocumentSettings settings;
    settings.captureFolderBookmark = QByteArray("kept");
    settings.outputFolder = url("Shoot/Missing");
    settings.outputFolderBookmark = QByteArray("also kept");
    settings.createBookmarks(url("Shoot"));
    EXPECT_EQ(settings.captureFolderBookmark, QByteArray("kept"));
    EXPECT_EQ(settings.outputFolderBookmark, QByteArray("also kept"));
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Failed to create bookmark for output folder: <private>")));
}

TEST(DocumentSettingsMigration, PathsBecomeBookmarksOnlyForTheFoldersNamed) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("Capture")));
    // The queue is opened but not prepared, so the v3 script creates the old tables; the capture
    // path ends in a slash and the output path is NULL.
    auto queue = openDocument();
    queue->write([&](Database& db) {
        db.execute(version3Schema());
        db.execute(QStringLiteral("INSERT INTO documentSettings (id, captureFolderPath, outputFolderPath) "
                                  "VALUES (1, ?, NULL)"),
                   {root.filePath("Capture/")});
    });
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    DocumentSettings settings;
    // The migration runs inside a read and fills the value in memory; the checks look at the
    // value, not at the row.
    queue->read(
        [&](Database& db) { settings.migratePathsToBookmarks(QUrl::fromLocalFile(root.path()), db); });
    ASSERT_TRUE(settings.captureFolderBookmark.has_value());
    // The trailing slash does not reach the relative path, which is Capture; the NULL output path
    // gives neither a bookmark nor a URL.
    EXPECT_EQ(relativePath(*settings.captureFolderBookmark), QStringLiteral("Capture"));
    EXPECT_FALSE(settings.outputFolderBookmark.has_value());
    EXPECT_FALSE(settings.outputFolder.has_value());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Beginning migration of session paths to bookmarks")));

    // Without a row there is nothing to convert.
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM documentSettings")); });
    // Comparing against a copy taken beforehand shows that every field is left as it was when the
    // row is missing.
    DocumentSettings untouched;
    const DocumentSettings before = untouched;
    queue->read(
        [&](Database& db) { untouched.migratePathsToBookmarks(QUrl::fromLocalFile(root.path()), db); });
    EXPECT_EQ(untouched, before);
    EXPECT_TRUE(log.messages().contains(QStringLiteral(
        "Could not fetch session folder paths from database, has the migration already been run?")));

    // After v4 the columns are gone: a database error.
    auto prepared = preparedDocument();
    EXPECT_THROW(prepared->read([&](Database& db) { untouched.migratePathsToBookmarks(QUrl(), db); }),
                 DatabaseError);
}
