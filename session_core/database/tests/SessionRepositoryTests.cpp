/*
 * Tests SessionRepository::prepare, which applies the v1–v7 migrations recorded in
 * grdb_migrations, and SessionRepository::configuration, which sets up each connection. Cases
 * include a new database reaching v7 in one call, a repeated prepare that changes nothing, and a
 * version 3 document whose folder paths become bookmarks relative to a base URL. They also cover a
 * failing migration that undoes only itself, a newer schema, a file that is not a database,
 * tracing and the connection's schema settings. The shotURL table exists on the connection but
 * never in the file or its backups.
 */
#include "platform/log/LogCapture.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <string>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// Collapses every run of whitespace to one space so stored schema SQL compares regardless of
// layout; the layout itself is checked separately.
QString normalized(QString sql) {
    return sql.simplified();
}

QStringList appliedMigrations(DatabaseQueue& queue) {
    // One identifier per applied migration, in text order, which for v1–v7 and v99 matches numeric
    // order but would put v10 before v2.
    return column(queue, QStringLiteral("SELECT identifier FROM grdb_migrations ORDER BY identifier"));
}

QStringList tableColumns(DatabaseQueue& queue, const QString& table) {
    return queue.read([&](Database& db) { return db.columnNames(table); });
}

// Every migration prepare applies, in the order appliedMigrations returns them.
const QStringList allMigrations{"v1", "v2", "v3", "v4", "v5", "v6", "v7"};

} // namespace

TEST(SessionRepository, NewDatabaseReachesV7InOnePrepare) {
    // Capturing the Keelstone log category lets the test check prepare's progress messages at the
    // end.
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    auto queue = openDocument();
    SessionRepository(*queue).prepare();

    EXPECT_EQ(appliedMigrations(*queue), allMigrations);
    const QString overview =
        column(*queue, "SELECT sql FROM sqlite_master WHERE name = 'shotlistOverview'").value(0);
    EXPECT_EQ(
        normalized(overview),
        QStringLiteral("CREATE VIEW shotlistOverview AS SELECT shotlist.*, count(captureFile.shotlistId) as "
                       "\"fileCount\", sum(captureFile.fileSize) as \"fileSize\" FROM shotlist LEFT JOIN "
                       "captureFile on captureFile.shotlistId = shotlist.id GROUP BY shotlist.id"));
    // The stored SQL keeps its newlines and tabs, so besides the normalized text the original
    // layout is pinned too.
    EXPECT_TRUE(overview.contains(QStringLiteral("AS SELECT \n\tshotlist.*,\n\tcount(")));
    EXPECT_TRUE(overview.contains(QStringLiteral("\nFROM shotlist\nLEFT JOIN captureFile")));
    const QString counts =
        column(*queue, "SELECT sql FROM sqlite_master WHERE name = 'shotlistCounts'").value(0);
    // shotlistCounts reads from shotlistOverview, and a status of 1024 or more counts only as
    // dropped.
    EXPECT_EQ(
        normalized(counts),
        QStringLiteral("CREATE VIEW shotlistCounts AS SELECT "
                       "(SELECT count(*) FROM shotlistOverview WHERE status < 1024) as \"shotTotal\", "
                       "(SELECT count(*) FROM shotlistOverview WHERE status = 0 AND status < 1024) as "
                       "\"notShotCount\", "
                       "(SELECT count(*) FROM shotlistOverview WHERE status = 1 AND status < 1024) as "
                       "\"shotCount\", "
                       "(SELECT count(*) FROM shotlistOverview WHERE status = 2 AND status < 1024) as "
                       "\"inProgressCount\", "
                       "(SELECT count(*) FROM shotlistOverview WHERE status = 4 AND status < 1024) as "
                       "\"completedCount\", "
                       "(SELECT count(*) FROM shotlistOverview WHERE status >= 1024) as \"droppedCount\""));

    const auto rows =
        queue->read([](Database& db) { return db.fetchAll(QStringLiteral("SELECT * FROM shotlistCounts")); });
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].columnNames(), (QStringList{"shotTotal", "notShotCount", "shotCount", "inProgressCount",
                                                  "completedCount", "droppedCount"}));
    // On an empty database each count is 0 rather than NULL, since count(*) over no rows yields 0.
    for (int index = 0; index < rows[0].count(); ++index) {
        EXPECT_EQ(rows[0].get<int64_t>(index), 0);
    }
    // shotURL is visible on the connection after prepare, although the file never holds it.
    EXPECT_TRUE(queue->read([](Database& db) { return db.tableExists(QStringLiteral("shotURL")); }));

    // Columns come back in table order, so a migration that reorders, renames or adds a column
    // changes these lists.
    EXPECT_EQ(tableColumns(*queue, "shotlist"), (QStringList{"id", "name", "setList", "nickname", "status"}));
    EXPECT_EQ(tableColumns(*queue, "captureFile"),
              (QStringList{"id", "path", "fileSize", "starRating", "colorTag", "shotlistId", "exposureDate",
                           "exposureAperture", "exposureShutterSpeed", "exposureISO", "metadataSource"}));
    EXPECT_EQ(tableColumns(*queue, "matchingPattern"),
              (QStringList{"id", "name", "pattern", "isOutput", "isWizard"}));
    EXPECT_EQ(tableColumns(*queue, "outputFile"),
              (QStringList{"id", "path", "fileExists", "captureFileId", "matchingPatternId"}));
    EXPECT_EQ(tableColumns(*queue, "documentSettings"),
              (QStringList{"id", "testFolderName", "autoMetadataImport", "documentID",
                           "captureFolderBookmark", "outputFolderBookmark", "sidebarNestingMode"}));
    EXPECT_EQ(tableColumns(*queue, "sidebarGroupState"), (QStringList{"id", "groupPath", "state", "mode"}));
    EXPECT_EQ(tableColumns(*queue, "shotURL"), (QStringList{"shotlistID", "path", "pathExists"}));
    EXPECT_EQ(
        column(*queue,
               "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'index_%' ORDER BY name"),
        (QStringList{"index_captureFile_on_shotlistId", "index_outputFile_on_captureFileId",
                     "index_outputFile_on_matchingPatternId"}));

    // The first and last messages bracket the run, and one registration message is logged for each
    // of v1 to v7.
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.first(), QStringLiteral("Preparing Database Schema..."));
    EXPECT_EQ(messages.last(), QStringLiteral("Finished database migration."));
    for (int number = 1; number <= 7; ++number) {
        EXPECT_TRUE(messages.contains(QStringLiteral("Registering v%1 Migration.").arg(number)));
    }
}

// A second prepare on a database already at v7 applies nothing and keeps shotURL's rows.
TEST(SessionRepository, PreparingTwiceKeepsTheShotURLRows) {
    auto queue = openDocument();
    SessionRepository repository(*queue);
    repository.prepare();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotURL (shotlistID, path) VALUES (1, '/a/'), (2, '/b/')"));
        // One row per shot: a second row for shot 1 replaces the first.
        db.execute(QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) VALUES (1, '/c/', 1)"));
    });
    repository.prepare();
    // Shot 1 ends with /c/ from the replacing insert, and shot 2 keeps /b/.
    EXPECT_EQ(column(*queue, "SELECT path FROM shotURL ORDER BY shotlistID"), (QStringList{"/c/", "/b/"}));
    EXPECT_EQ(appliedMigrations(*queue), allMigrations);
}

TEST(SessionRepository, ShotURLNeverReachesTheDocumentFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    {
        auto queue = openDocument(path);
        SessionRepository(*queue).prepare();
        queue->write(
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotURL VALUES (1, '/a/', 0)")); });
        queue->backup(folder.filePath(QStringLiteral("Copy.shotlist")));
    }
    for (const QString& file : {path, folder.filePath(QStringLiteral("Copy.shotlist"))}) {
        // sqliteCli opens each file without the application's connection, so only what is on disk
        // is counted: no shotURL table but all seven migrations.
        EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'shotURL';"
                                                 "SELECT count(*) FROM grdb_migrations;")),
                  QStringLiteral("0\n7\n"));
    }
}

// Writes a schema version 3 document with the command-line tool, holding absolute capture and
// output folder paths and one shot. The document sits inside a Shoots folder that also contains
// both folders, so migrations can turn the paths into bookmarks relative to it.
class Version3Document : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_documentFolder = m_folder.filePath(QStringLiteral("Shoots"));
        ASSERT_TRUE(QDir().mkpath(m_documentFolder + QStringLiteral("/Capture")));
        ASSERT_TRUE(QDir().mkpath(m_documentFolder + QStringLiteral("/Output")));
        m_path = m_documentFolder + QStringLiteral("/Old.shotlist");
        sqliteCli(m_path,
                  version3Schema() +
                      QStringLiteral("INSERT INTO documentSettings (id, captureFolderPath, outputFolderPath, "
                                     "testFolderName, autoMetadataImport) VALUES (1, '%1', '%2', 'Tests', 1);"
                                     "INSERT INTO shotlist (name) VALUES ('Look 1');")
                          .arg(captureFolder(), outputFolder()));
    }

    QString captureFolder() const { return m_documentFolder + QStringLiteral("/Capture"); }
    // The stored output path has a trailing slash, while the tests expect the resolved URL without
    // one.
    QString outputFolder() const { return m_documentFolder + QStringLiteral("/Output/"); }

    QTemporaryDir m_folder;
    QString m_documentFolder;
    QString m_path;
};

TEST_F(Version3Document, MigratesWithItsFoldersConvertedToBookmarks) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    auto queue = openDocument(m_path);
    // The second argument is the base URL the folder paths are made relative to; without it the
    // paths are dropped, as WithoutABaseTheFolderPathsAreDropped shows.
    SessionRepository(*queue, QUrl::fromLocalFile(m_documentFolder)).prepare();
    EXPECT_EQ(appliedMigrations(*queue), allMigrations);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Finished bookmark conversion, saving database.")));

    const QStringList columns = tableColumns(*queue, "documentSettings");
    EXPECT_FALSE(columns.contains(QStringLiteral("captureFolderPath")));
    EXPECT_FALSE(columns.contains(QStringLiteral("outputFolderPath")));
    // The v3 settings survive unchanged, both bookmarks are set, and sidebarNestingMode starts
    // NULL, which find reads as NestingMode::none.
    EXPECT_EQ(sqliteCli(m_path,
                        QStringLiteral("SELECT hex(documentID), testFolderName, autoMetadataImport, "
                                       "captureFolderBookmark IS NOT NULL, outputFolderBookmark IS NOT NULL, "
                                       "sidebarNestingMode IS NULL FROM documentSettings;")),
              QStringLiteral("00112233445566778899AABBCCDDEEFF|Tests|1|1|1|1\n"));
    EXPECT_EQ(column(*queue, "SELECT name FROM shotlist"), QStringList{"Look 1"});

    // find resolves the stored bookmarks against the given base to produce captureFolder and
    // outputFolder.
    const DocumentSettings settings = queue->read(
        [&](Database& db) { return DocumentSettings::find(db, QUrl::fromLocalFile(m_documentFolder)); });
    EXPECT_EQ(settings.documentID,
              QUuid::fromRfc4122(QByteArray::fromHex("00112233445566778899AABBCCDDEEFF")));
    EXPECT_EQ(settings.testFolderName, QStringLiteral("Tests"));
    EXPECT_TRUE(settings.autoMetadataImport);
    EXPECT_EQ(settings.sidebarNestingMode, NestingMode::none);
    EXPECT_EQ(settings.captureFolder, QUrl::fromLocalFile(captureFolder()));
    EXPECT_EQ(settings.outputFolder, QUrl::fromLocalFile(m_documentFolder + QStringLiteral("/Output")));

    // The bookmarks are relative to the document's folder: moving the folder with
    // the document keeps them.
    queue.reset();
    const QString moved = m_folder.filePath(QStringLiteral("Moved"));
    ASSERT_TRUE(QDir().rename(m_documentFolder, moved));
    auto reopened = openDocument(moved + QStringLiteral("/Old.shotlist"));
    // prepare needs no base here because every migration is already applied; only find is given
    // the new folder.
    SessionRepository(*reopened).prepare();
    const DocumentSettings movedSettings =
        reopened->read([&](Database& db) { return DocumentSettings::find(db, QUrl::fromLocalFile(moved)); });
    EXPECT_EQ(movedSettings.captureFolder, QUrl::fromLocalFile(moved + QStringLiteral("/Capture")));
}

TEST_F(Version3Document, FoldersMissingAtTheFirstOpenAreFoundOnceTheyAreBack) {
    const QString capture = captureFolder();
    const QString output = m_documentFolder + QStringLiteral("/Output");
    const struct {
        const char* name;
        QStringList missing;
    } cases[] = {
        {"capture folder missing", {capture}},
        {"output folder missing", {output}},
        {"both missing", {capture, output}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString copy = m_documentFolder + QStringLiteral("/Copy.shotlist");
        // Removing the previous case's copy gives each case a fresh, unmigrated document.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(m_path, copy));
        // The folders are removed before the first open, so the migration runs while they are
        // absent.
        for (const QString& folder : testCase.missing) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        auto queue = openDocument(copy);
        SessionRepository(*queue, QUrl::fromLocalFile(m_documentFolder)).prepare();
        const auto load = [&] {
            return queue->read([&](Database& db) {
                return DocumentSettings::find(db, QUrl::fromLocalFile(m_documentFolder));
            });
        };
        const DocumentSettings missing = load();
        // Bookmarks are stored even for a missing folder, while the resolved URL stays empty until
        // the folder exists.
        EXPECT_TRUE(missing.captureFolderBookmark.has_value());
        EXPECT_TRUE(missing.outputFolderBookmark.has_value());
        EXPECT_EQ(missing.captureFolder.has_value(), !testCase.missing.contains(capture));
        EXPECT_EQ(missing.outputFolder.has_value(), !testCase.missing.contains(output));
        for (const QString& folder : testCase.missing) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        // Recreating the folders is enough: the same stored bookmarks now resolve without
        // migrating again.
        const DocumentSettings back = load();
        EXPECT_EQ(back.captureFolder, QUrl::fromLocalFile(capture));
        EXPECT_EQ(back.outputFolder, QUrl::fromLocalFile(output));
    }
}

// Without a base the migration keeps the other settings, stores no bookmarks and still removes the
// path columns.
TEST_F(Version3Document, WithoutABaseTheFolderPathsAreDropped) {
    auto queue = openDocument(m_path);
    SessionRepository(*queue).prepare();
    EXPECT_EQ(appliedMigrations(*queue), allMigrations);
    EXPECT_EQ(sqliteCli(m_path, QStringLiteral("SELECT hex(documentID), testFolderName, autoMetadataImport, "
                                               "captureFolderBookmark IS NULL, outputFolderBookmark IS NULL "
                                               "FROM documentSettings;")),
              QStringLiteral("00112233445566778899AABBCCDDEEFF|Tests|1|1|1\n"));
    EXPECT_FALSE(tableColumns(*queue, "documentSettings").contains(QStringLiteral("captureFolderPath")));
}

TEST_F(Version3Document, FailingMigrationLeavesNoTraceAndKeepsTheEarlierOnes) {
    // A column that v5 adds, already present: v5 fails, v4 stays applied.
    sqliteCli(m_path, QStringLiteral("ALTER TABLE captureFile ADD COLUMN exposureISO INTEGER;"));
    auto queue = openDocument(m_path);
    try {
        SessionRepository(*queue, QUrl::fromLocalFile(m_documentFolder)).prepare();
        FAIL() << "v5 applied over an existing column";
    } catch (const DatabaseError& error) {
        // The error carries SQLite's own text for the duplicate column.
        EXPECT_TRUE(error.message().contains(QStringLiteral("duplicate column name: exposureISO")));
    }
    // v1–v4 stay recorded, and v5's other changes such as exposureDate are undone. Nothing from
    // later migrations appears, so shotURL and sidebarGroupState are absent.
    EXPECT_EQ(appliedMigrations(*queue), (QStringList{"v1", "v2", "v3", "v4"}));
    EXPECT_FALSE(tableColumns(*queue, "captureFile").contains(QStringLiteral("exposureDate")));
    EXPECT_FALSE(queue->read([](Database& db) { return db.tableExists(QStringLiteral("shotURL")); }));
    EXPECT_FALSE(
        queue->read([](Database& db) { return db.tableExists(QStringLiteral("sidebarGroupState")); }));
}

// With a base but no v3 settings to convert, no documentSettings row is inserted.
TEST(SessionRepository, NewDatabaseWithABaseStoresNoSettingsInV4) {
    QTemporaryDir folder;
    auto queue = openDocument();
    SessionRepository(*queue, QUrl::fromLocalFile(folder.path())).prepare();
    EXPECT_EQ(appliedMigrations(*queue), allMigrations);
    EXPECT_EQ(column(*queue, "SELECT count(*) FROM documentSettings"), QStringList{"0"});
}

// An unknown migration identifier and table from a newer schema are left alone: prepare applies
// nothing, and v99 and the extra table's data stay.
TEST(SessionRepository, DatabaseFromANewerSchemaOpensAndKeepsEverything) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Newer.shotlist"));
    {
        auto queue = openDocument(path);
        SessionRepository(*queue).prepare();
    }
    sqliteCli(path, QStringLiteral("INSERT INTO grdb_migrations VALUES ('v99');"
                                   "CREATE TABLE futureTable (x); INSERT INTO futureTable VALUES (42);"
                                   "INSERT INTO shotlist (name) VALUES ('Kept');"));
    auto queue = openDocument(path);
    SessionRepository(*queue).prepare();
    EXPECT_EQ(appliedMigrations(*queue), (QStringList{"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v99"}));
    EXPECT_EQ(column(*queue, "SELECT x FROM futureTable"), QStringList{"42"});
    EXPECT_EQ(column(*queue, "SELECT name FROM shotlist"), QStringList{"Kept"});
}

TEST(SessionRepository, FileThatIsNotADatabaseFailsToOpen) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Broken.shotlist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is a text file, not a shotlist.\n");
    file.write(QByteArray(2048, '\n'));
    file.close();
    try {
        openDocument(path);
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_NOTADB);
    }
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The failed open leaves the file's contents as they were.
    EXPECT_TRUE(check.readAll().startsWith("This is a text file"));
}

// configuration's second argument runs while the queue is constructed and after regexp is
// registered, so it can already use REGEXP; if it throws, the construction throws that error.
TEST(SessionRepository, ExtraStepRunsAfterRegexpIsRegisteredAndItsFailureFailsTheOpening) {
    std::optional<int64_t> seen;
    auto queue = std::make_unique<DatabaseQueue>(
        QStringLiteral(":memory:"), SessionRepository::configuration(false, [&](Database& db) {
            seen = db.fetchValue<int64_t>(QStringLiteral("SELECT 'abc' REGEXP 'b'"));
        }));
    EXPECT_EQ(seen, 1);
    EXPECT_THROW(
        DatabaseQueue(QStringLiteral(":memory:"),
                      SessionRepository::configuration(
                          false, [](Database&) { throw Platform::Error(QStringLiteral("refused")); })),
        Platform::Error);
}

TEST(SessionRepository, TraceLogsStatements) {
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    // With tracing on, executed statements are logged at Debug level in the SQL category.
    DatabaseQueue queue(QStringLiteral(":memory:"), SessionRepository::configuration(true));
    queue.read([](Database& db) { db.fetchOne(QStringLiteral("SELECT 1")); });
    bool traced = false;
    for (const auto& entry : log.entries()) {
        traced =
            traced || (entry.category == QStringLiteral("SQL") && entry.level == Platform::LogLevel::Debug);
    }
    EXPECT_TRUE(traced);
}

// A document comes from anywhere: the functions the application registers run in no
// view, trigger or index of the file, and no statement changes the file behind
// SQLite's back; `regexp` still serves the application's own statements, on the
// writer and on the readers.
TEST(SessionRepository, ConnectionsDistrustTheSchemaOfTheFileYetRunTheirOwnRegexp) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Doc.shotlist"));
    Configuration configuration = SessionRepository::configuration();
    // With one reader, readSnapshot below runs on a reader connection, so the settings are checked
    // there as well as on the writer.
    configuration.readerCount = 1;
    DatabaseQueue queue(path, configuration);
    SessionRepository(queue).prepare();
    queue.write([](Database& db) {
        // With trusted_schema off, SQLite refuses application functions that are called from
        // schema objects such as views and triggers.
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA trusted_schema")), 0);
        db.execute(QStringLiteral("INSERT INTO captureFile (path) VALUES ('Hero/Hero_0001.IIQ')"));
        EXPECT_EQ(db.fetchValue<std::int64_t>(
                      QStringLiteral("SELECT count(*) FROM captureFile WHERE path REGEXP '^Hero/'")),
                  1);
        db.execute(
            QStringLiteral("CREATE VIEW heroes AS SELECT path FROM captureFile WHERE path REGEXP 'Hero'"));
        // Creating the view succeeds, but selecting from it fails because regexp is then called
        // from a view.
        EXPECT_THROW(db.fetchAll(QStringLiteral("SELECT * FROM heroes")), DatabaseError);
        db.execute(QStringLiteral("DROP VIEW heroes"));
        db.execute(QStringLiteral("PRAGMA writable_schema = ON"));
        // Even with writable_schema on, the direct update of sqlite_master fails with a
        // DatabaseError, so statements cannot rewrite the schema behind SQLite.
        EXPECT_THROW(db.execute(QStringLiteral("UPDATE sqlite_master SET sql = sql WHERE name = 'shotlist'")),
                     DatabaseError);
    });
    EXPECT_EQ(queue.readSnapshot([](Database& db) {
        return std::pair(db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA trusted_schema")),
                         db.fetchValue<std::int64_t>(QStringLiteral("SELECT regexp('^H', 'Hero')")));
    }),
              std::pair(std::optional<std::int64_t>(0), std::optional<std::int64_t>(1)));
}
