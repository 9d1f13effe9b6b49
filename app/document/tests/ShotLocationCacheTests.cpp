/*
 * Tests how a SessionWorker accepts a new document URL and rebuilds both the shotURL cache of shot
 * folders and the capture-folder watcher. An absent location or a working-copy path is refused,
 * and a repeated URL skips the rebuild. The rebuild tests use the LiveFolder fixture for a capture
 * folder with shots, then count shotURL rows and inspect the coordinator, which each build
 * replaces.
 */
#include "app/document/StorageCoordinator.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/MonitoringFixtures.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "session_core/database/ShotURL.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;
using Tessery::SessionWorker;

// Counts shotURL rows; -1 means the read returned no value at all.
std::int64_t rows(SessionWorker& worker) {
    return worker.dbQueue()
        .read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotURL"));
        })
        .value_or(-1);
}

TEST(UpdateDatabaseURLTest, AbsentAndWorkingCopyLocationsAreRefused) {
    SessionWorker worker(false);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const QString refused = QStringLiteral("Refusing to update database URL, it appears to be a temp file.");
    // No URL at all is refused with the same message as a working copy.
    worker.updateDatabaseURL(std::nullopt);
    // A working copy, reached through a path that is not canonical.
    const QString copies = Tessery::WorkingCopy::folder();
    // The path steps up and back down into the working-copy folder. It is still refused, so the
    // check does not compare the raw text alone.
    worker.updateDatabaseURL(QUrl::fromLocalFile(
        copies + QStringLiteral("/../") + QFileInfo(copies).fileName() + QStringLiteral("/Doc-x.shotlist")));
    EXPECT_EQ(log.messages().count(refused), 2);
    // Both refusals leave the worker with no database URL.
    EXPECT_FALSE(worker.databaseURL());
}

TEST(UpdateDatabaseURLTest, AFolderOutsideTheWorkingCopiesIsTakenOnceAndRebuildsTheCache) {
    QTemporaryDir documents;
    SessionWorker worker(false);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const QUrl url = QUrl::fromLocalFile(documents.filePath(QStringLiteral("Shoot.shotlist")));
    worker.updateDatabaseURL(url);
    // The same URL twice: the first call rebuilds the cache, and the second sees no change and
    // skips it.
    worker.updateDatabaseURL(url);
    EXPECT_EQ(worker.databaseURL(), url);
    // The document name is the file name without its extension.
    EXPECT_EQ(worker.documentName(), QStringLiteral("Shoot"));
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count(QStringLiteral("Database URL has changed, rebuilding shot location cache.")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Database URL is unchanged, skipping cache regeneration.")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Building shot location cache <private> folder observation")), 1);
}

TEST(ShotLocationCacheTest, WithoutCaptureFolderNoWatcherAndNoRows) {
    SessionWorker worker(true);
    // A worker built with true and no capture folder: one shot exists, yet no rows are cached and
    // no coordinator is made.
    worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('A')")); });
    worker.buildShotLocationCache();
    EXPECT_FALSE(worker.captureFolderCoordinator());
    EXPECT_EQ(rows(worker), 0);
}

TEST(ShotLocationCacheTest, CachesEveryShotsFolderAndReplacesTheWatcher) {
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")}, false);
    // Only B's folder exists on disk; A's does not.
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("B"))));
    const auto first = live.worker().captureFolderCoordinator();
    ASSERT_TRUE(first);
    // A watcher is made and started even with live folders off.
    EXPECT_TRUE(first->isRunning());
    EXPECT_FALSE(first->shotlistUpdates());
    // Turning live folders on takes effect at the next build, which replaces the watcher.
    live.worker().setEnableLiveFolders(true);
    live.worker().buildShotLocationCache();
    const auto second = live.worker().captureFolderCoordinator();
    EXPECT_NE(first, second);
    // The old coordinator is stopped, while the new one runs and sends shot-list updates.
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_TRUE(second->shotlistUpdates());
    // Each shot gets a row whether or not its folder exists, and pathExists tells the two apart.
    EXPECT_EQ(rows(live.worker()), 2);
    EXPECT_EQ(live.pathExists(QStringLiteral("A")), false);
    EXPECT_EQ(live.pathExists(QStringLiteral("B")), true);
    const auto path = live.worker().dbQueue().read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral(
            "SELECT path FROM shotURL JOIN shotlist ON shotlist.id = shotlistID WHERE name = 'B'"));
    });
    // The stored path is B's folder URL in ShotURL's text form.
    EXPECT_EQ(path, Keelstone::ShotURL::folderText(QUrl::fromLocalFile(live.path(QStringLiteral("B")))));
}

TEST(ShotLocationCacheTest, ADocumentWithoutCapturePatternGetsTheDefaultOne) {
    LiveFolder live({}, false);
    // With every pattern deleted, the build writes exactly one capture pattern back.
    live.worker().dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern")); });
    live.worker().buildShotLocationCache();
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 0")), 1);
}

TEST(ShotLocationCacheTest, AShotWithoutAFolderIsSkippedAndTheOthersAreCached) {
    // grouped places each shot under a folder for its set list; byShot uses the shot name alone.
    const QString grouped =
        QStringLiteral("{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}");
    const QString byShot = QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}");
    // Each case has one shot that yields no folder: no set list under the grouped pattern, a name
    // that is only a dot, or a name that climbs out of the capture folder.
    const struct {
        const char* name;
        QString pattern;
        QString refusedShot;
        QString refusedSetList;
    } cases[] = {
        {"no set list when grouped", grouped, QStringLiteral("Loose"), QString()},
        {"a name that is a dot", byShot, QStringLiteral("."), QStringLiteral("Day")},
        {"a name that leaves the folder", byShot, QStringLiteral("../x"), QStringLiteral("Day")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LiveFolder live({}, false);
        live.worker().dbQueue().write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = ? WHERE isOutput = 0"),
                       {testCase.pattern});
            // A and B, in set list Day, can always be placed. The refused shot is inserted between
            // them, with a null set list when the case gives an empty one.
            db.execute(QStringLiteral("INSERT INTO shotlist (name, setList) VALUES ('A', 'Day'), (?, ?), "
                                      "('B', 'Day')"),
                       {testCase.refusedShot, testCase.refusedSetList.isEmpty()
                                                  ? Platform::Sql::DatabaseValue()
                                                  : Platform::Sql::DatabaseValue(testCase.refusedSetList)});
            // A row left from an earlier rebuild, when the shot still had a folder.
            db.execute(QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) "
                                      "SELECT id, 'file:///old/', 0 FROM shotlist WHERE name = ?"),
                       {testCase.refusedShot});
        });
        Platform::LogCapture log(QStringLiteral("Tessery"));
        // The rebuild must also remove the stale row for the refused shot, since only A and B stay
        // cached.
        live.worker().buildShotLocationCache();
        EXPECT_TRUE(live.worker().captureFolderCoordinator());
        const auto cached = live.worker().dbQueue().read([](Database& db) {
            return db.fetchValues<QString>(QStringLiteral(
                "SELECT name FROM shotURL JOIN shotlist ON shotlist.id = shotlistID ORDER BY name"));
        });
        EXPECT_EQ(cached, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
        // The skipped shot is logged exactly once.
        EXPECT_EQ(log.messages().filter(QStringLiteral("Not caching a folder for shot")).size(), 1);
    }
}

} // namespace
