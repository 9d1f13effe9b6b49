#include "app/document/WorkingCopy.h"
#include "app/document/tests/MonitoringFixtures.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/ShotURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;
using Tessery::SessionWorker;

bool ready(const std::shared_future<void>& operation) {
    return LiveFolder::eventually(
        [&] { return operation.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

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
    worker.updateDatabaseURL(std::nullopt);
    // A working copy, reached through a path that is not canonical.
    const QString copies = Tessery::WorkingCopy::folder();
    worker.updateDatabaseURL(QUrl::fromLocalFile(
        copies + QStringLiteral("/../") + QFileInfo(copies).fileName() + QStringLiteral("/Doc-x.shotlist")));
    EXPECT_EQ(log.messages().count(refused), 2);
    EXPECT_FALSE(worker.databaseURL());
}

TEST(UpdateDatabaseURLTest, AFolderOutsideTheWorkingCopiesIsTakenOnceAndRebuildsTheCache) {
    QTemporaryDir documents;
    SessionWorker worker(false);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const QUrl url = QUrl::fromLocalFile(documents.filePath(QStringLiteral("Shoot.shotlist")));
    ASSERT_TRUE(ready(worker.updateDatabaseURL(url)));
    ASSERT_TRUE(ready(worker.updateDatabaseURL(url)));
    EXPECT_EQ(worker.databaseURL(), url);
    EXPECT_EQ(worker.documentName(), QStringLiteral("Shoot"));
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count(QStringLiteral("Database URL has changed, rebuilding shot location cache.")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Database URL is unchanged, skipping cache regeneration.")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("Building shot location cache <private> folder observation")), 1);
}

TEST(CaptureFolderRebuildTest, WithoutCaptureFolderNoWatcherAndNoRows) {
    SessionWorker worker(true);
    worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('A')")); });
    worker.monitor().shotLocations().build();
    EXPECT_FALSE(worker.monitor().watch().coordinator());
    EXPECT_EQ(rows(worker), 0);
}

TEST(CaptureFolderRebuildTest, CachesEveryShotsFolderAndReplacesTheWatcher) {
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")}, false);
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("B"))));
    const auto first = live.worker().monitor().watch().coordinator();
    ASSERT_TRUE(first);
    // A watcher is made and started even with live folders off.
    EXPECT_TRUE(first->isRunning());
    EXPECT_FALSE(first->shotlistUpdates());
    live.worker().setEnableLiveFolders(true);
    live.worker().monitor().shotLocations().build();
    const auto second = live.worker().monitor().watch().coordinator();
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_TRUE(second->shotlistUpdates());
    EXPECT_EQ(rows(live.worker()), 2);
    EXPECT_EQ(live.pathExists(QStringLiteral("A")), false);
    EXPECT_EQ(live.pathExists(QStringLiteral("B")), true);
    const auto path = live.worker().dbQueue().read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral(
            "SELECT path FROM shotURL JOIN shotlist ON shotlist.id = shotlistID WHERE name = 'B'"));
    });
    EXPECT_EQ(path, Keelstone::ShotURL::folderText(QUrl::fromLocalFile(live.path(QStringLiteral("B")))));
}

// The rebuild runs in a task, and rebuilds asked for one after the other may write in
// either order: each takes the document's location as its write runs, so that the last
// to write never leaves the shot folders and the watcher named by a location the window
// has since left (a Save As while a rebuild waits behind an indexing write).
TEST(CaptureFolderRebuildTest, ARebuildUsesTheLocationTheDocumentHasWhenItWrites) {
    LiveFolder live({QStringLiteral("A")}, false);
    SessionWorker& worker = live.worker();
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = "
                                  "'{DocName}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}' "
                                  "WHERE isOutput = 0"));
    });
    const QTemporaryDir documents;
    worker.setDatabaseURL(QUrl::fromLocalFile(documents.filePath(QStringLiteral("Spring.shotlist"))));
    // The queue is held until the location has changed.
    std::promise<void> holding;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    worker.dbQueue().asyncWrite<void>(
        [&holding, released](Database&) {
            holding.set_value();
            released.wait();
        },
        {});
    holding.get_future().wait();
    const std::shared_future<void> rebuilt = worker.monitor().shotLocations().rebuildShotLocationCache();
    worker.setDatabaseURL(QUrl::fromLocalFile(documents.filePath(QStringLiteral("Summer.shotlist"))));
    release.set_value();
    ASSERT_TRUE(ready(rebuilt));
    const auto path = worker.dbQueue().read(
        [](Database& db) { return db.fetchValue<QString>(QStringLiteral("SELECT path FROM shotURL")); });
    EXPECT_EQ(path,
              Keelstone::ShotURL::folderText(QUrl::fromLocalFile(live.path(QStringLiteral("Summer/A")))));
    EXPECT_EQ(worker.monitor().watch().coordinator()->documentName(), QStringLiteral("Summer"));
}

TEST(CaptureFolderRebuildTest, ADocumentWithoutCapturePatternGetsTheDefaultOne) {
    LiveFolder live({}, false);
    live.worker().dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern")); });
    live.worker().monitor().shotLocations().build();
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 0")), 1);
}

TEST(CaptureFolderRebuildTest, AShotWithoutAFolderIsSkippedAndTheOthersAreCached) {
    const QString grouped =
        QStringLiteral("{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}");
    const QString byShot = QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}");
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
        live.worker().monitor().shotLocations().build();
        EXPECT_TRUE(live.worker().monitor().watch().coordinator());
        const auto cached = live.worker().dbQueue().read([](Database& db) {
            return db.fetchValues<QString>(QStringLiteral(
                "SELECT name FROM shotURL JOIN shotlist ON shotlist.id = shotlistID ORDER BY name"));
        });
        EXPECT_EQ(cached, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(log.messages().filter(QStringLiteral("Not caching a folder for shot")).size(), 1);
    }
}

// Save As, saving a new document and closing the session settings each replace the
// watcher while files keep arriving: every file closed meanwhile is counted, however
// often the watcher is replaced and by whichever road. The capture folder holds many
// folders, so that watching it anew takes a while.
TEST(CaptureFolderRebuildTest, FilesWrittenWhileTheWatcherIsReplacedAgainAndAgainAreAllCounted) {
    LiveFolder live({QStringLiteral("A")});
    for (int folder = 0; folder < 400; ++folder) {
        ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("Other/%1/Sub").arg(folder))));
    }
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A"))));
    // Replaced once more, so that the watcher made before the folders watches them all.
    live.worker().monitor().shotLocations().build();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const QTemporaryDir documents;
    std::atomic<bool> replacing{true};
    std::atomic<int> written{0};
    std::thread writer([&] {
        while (replacing || written < 50) {
            QFile file(live.path(QStringLiteral("A/A_%1.IIQ").arg(written + 1, 4, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly)) {
                return;
            }
            file.write("raw");
            file.close();
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    constexpr int replacements = 30;
    for (int round = 0; round < replacements; ++round) {
        switch (round % 3) {
        case 0: // Save As
            live.worker().updateDatabaseURL(
                QUrl::fromLocalFile(documents.filePath(QStringLiteral("Shoot %1.shotlist").arg(round))));
            break;
        case 1: { // the session settings closed
            // Ready once its announcements have reached this thread.
            const std::shared_future<void> rebuilt =
                live.worker().monitor().shotLocations().rebuildShotLocationCache();
            EXPECT_TRUE(LiveFolder::eventually(
                [&] { return rebuilt.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
            break;
        }
        default:
            live.worker().monitor().shotLocations().build();
            break;
        }
    }
    replacing = false;
    writer.join();
    const int files = written;
    ASSERT_GE(files, 50);
    const bool all = LiveFolder::eventually(
        [&] { return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == files; });
    QStringList missing;
    for (int index = 1; index <= files && !all; ++index) {
        const QString path = QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'));
        if (!live.file(path)) {
            missing << path;
        }
    }
    EXPECT_TRUE(all) << "of " << files << " files, not counted: " << missing.join(u' ').toStdString();
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile WHERE shotlistID IS NULL")), 0);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM outputFile")), files);
    EXPECT_EQ(log.messages().count(QStringLiteral("Stopping monitoring <private>")), replacements);
    EXPECT_TRUE(live.worker().monitor().watch().coordinator()->isRunning());
}

// Monitoring turned off and on again: the files that arrived or changed while it was off
// are taken in once it is back on, as after opening, and one that went stays counted
// (its removal was not seen); while it is off the shotlist is left alone.
TEST(CaptureFolderRebuildTest, WhatChangedWhileMonitoringWasOffIsTakenInOnceItIsBackOn) {
    // "Marker" has no folder until the watcher is shown one.
    LiveFolder live({QStringLiteral("A"), QStringLiteral("Marker")});
    live.write(QStringLiteral("A/A_0001.IIQ"));
    live.write(QStringLiteral("A/A_0002.IIQ"));
    ASSERT_TRUE(LiveFolder::eventually(
        [&] { return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == 2; }));
    const auto turn = [&](bool on) {
        live.worker().setEnableLiveFolders(on);
        live.worker().monitor().shotLocations().build();
    };
    turn(false);
    live.write(QStringLiteral("A/A_0003.IIQ"));
    live.write(QStringLiteral("A/A_0004.IIQ"));
    ASSERT_TRUE(QFile::remove(live.path(QStringLiteral("A/A_0002.IIQ"))));
    live.writeXMP(QStringLiteral("A/A_0001.xmp"), 4);
    // A rebuild while off (the session settings closed) keeps what is owed.
    turn(false);
    live.write(QStringLiteral("A/A_0005.IIQ"));
    ASSERT_TRUE(live.eventsHandled(QStringLiteral("Marker")));
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 2);

    Platform::LogCapture log(QStringLiteral("Tessery"));
    turn(true);
    ASSERT_TRUE(LiveFolder::eventually([&] {
        const auto rated = live.file(QStringLiteral("A/A_0001.IIQ"));
        return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == 5 && rated &&
               rated->starRating == 4 && !live.worker().monitor().backlog().catchingUp();
    }));
    for (const char* path : {"A/A_0003.IIQ", "A/A_0004.IIQ", "A/A_0005.IIQ"}) {
        EXPECT_TRUE(live.file(QString::fromUtf8(path))) << path;
    }
    EXPECT_TRUE(live.file(QStringLiteral("A/A_0002.IIQ")));
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile WHERE shotlistID IS NULL")), 0);
    // Caught up once: a rebuild with monitoring on walks nothing again.
    live.write(QStringLiteral("A/A_0006.IIQ"));
    live.worker().monitor().shotLocations().build();
    ASSERT_TRUE(LiveFolder::eventually(
        [&] { return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == 6; }));
    EXPECT_EQ(log.messages().count(
                  QStringLiteral("Catching up with <private> after monitoring was turned back on")),
              1);
    EXPECT_EQ(log.messages().count(QStringLiteral("Catching up with <private> after opening")), 0);
    // The counts are shown; the folder's name is not.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Catching up: 3 files added, ")).size(), 1)
        << log.messages().filter(QStringLiteral("Catching up: ")).join(u'\n').toStdString();
}

// The capture folder changed in the session settings and put back while files keep
// arriving: every file that arrived in it meanwhile is counted once it is watched again,
// and it is caught up once (the second put-back finds nothing more owed).
TEST(CaptureFolderRebuildTest, FilesThatArriveWhileTheCaptureFolderIsSetElsewhereAreCountedOnceItIsBack) {
    LiveFolder live({QStringLiteral("A")});
    const QTemporaryDir elsewhere;
    const auto setCaptureFolder = [&](const QString& folder) {
        // As the session settings do it: the folder stored, then the cache rebuilt in a task.
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(folder), live.worker().baseURL(),
                                               live.worker().dbQueue());
        const std::shared_future<void> rebuilt =
            live.worker().monitor().shotLocations().rebuildShotLocationCache();
        ASSERT_TRUE(LiveFolder::eventually(
            [&] { return rebuilt.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    };
    std::atomic<bool> streaming{true};
    std::atomic<int> written{0};
    std::thread camera([&] {
        while (streaming) {
            live.write(QStringLiteral("A/A_%1.IIQ").arg(written + 1, 4, 10, QLatin1Char('0')));
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Files keep arriving while it is watched, before it is set elsewhere and after it is back.
    const auto arrive = [&](int files) {
        const int before = written;
        EXPECT_TRUE(LiveFolder::eventually([&] { return written >= before + files; }));
    };
    for (int round = 0; round < 2; ++round) {
        arrive(20);
        setCaptureFolder(elsewhere.path());
        const int before = written;
        ASSERT_TRUE(LiveFolder::eventually([&] { return written >= before + 30; }));
        setCaptureFolder(live.capturePath());
    }
    arrive(20);
    streaming = false;
    camera.join();
    const int files = written;
    const bool all = LiveFolder::eventually([&] {
        return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == files &&
               !live.worker().monitor().backlog().catchingUp();
    });
    EXPECT_TRUE(all) << live.count(QStringLiteral("SELECT count(*) FROM captureFile")) << " of " << files
                     << " files counted";
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile WHERE shotlistID IS NULL")), 0);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM outputFile")), files);
}

} // namespace
