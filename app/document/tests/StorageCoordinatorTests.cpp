#include "app/data/editing/PatternEditing.h"
#include "app/data/editing/RecordColumnWrite.h"
#include "app/data/editing/TextColumns.h"
#include "app/document/tests/MonitoringFixtures.h"
#include "app/live/StorageCoordinator.h"
#include "app/live/tests/EventNames.h"
#include "app/live/tests/LiveTestDocument.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;

QByteArray settings(int rating) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
                          "<AL K=\"Adjustments\"><E K=\"Basic_Rating\" V=\"%1\"/></AL></VAR></IMG>\n")
        .arg(rating)
        .toUtf8();
}

const QString outputs = QStringLiteral("SELECT count(*) FROM outputFile");

// Whether the stored status of the shot is what a fresh computation gives.
bool statusIsCurrent(LiveFolder& live, const QString& shot) {
    return live.worker().dbQueue().write([&](Database& db) {
        auto stored = Keelstone::Shot::all().filter(QStringLiteral("name = ?"), {shot}).fetchOne(db);
        auto fresh = stored;
        fresh->updateStatus(db);
        return stored->status == fresh->status;
    });
}

TEST(LiveMonitoringTest, CopiedRawFilesArriveWithShotMetadataOutputsAndStatus) {
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_TRUE(live.worker().monitor().watch().coordinator());
    EXPECT_TRUE(live.worker().monitor().watch().coordinator()->isRunning());
    live.writeXMP(QStringLiteral("A/A_0001.xmp"), 4);
    live.write(QStringLiteral("A/A_0001.IIQ"));
    live.write(QStringLiteral("B/B_0001.IIQ"));
    live.write(QStringLiteral("loose.IIQ"));
    ASSERT_TRUE(LiveFolder::eventually([&] { return live.file(QStringLiteral("loose.IIQ")).has_value(); }));
    const auto a = live.file(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shotlistID, live.shotID(QStringLiteral("A")));
    EXPECT_EQ(a->starRating, 4);
    EXPECT_EQ(live.file(QStringLiteral("B/B_0001.IIQ"))->shotlistID, live.shotID(QStringLiteral("B")));
    EXPECT_EQ(live.file(QStringLiteral("loose.IIQ"))->shotlistID, std::nullopt);
    // One output per file with a shot; none for the loose one.
    EXPECT_EQ(live.count(outputs), 2);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM outputFile WHERE path = 'A_0001.jpg'")), 1);
    EXPECT_TRUE(statusIsCurrent(live, QStringLiteral("A")));
    EXPECT_TRUE(statusIsCurrent(live, QStringLiteral("B")));
}

TEST(LiveMonitoringTest, RemovingRenamingAndEditingSettingsUpdateTheRows) {
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")});
    live.write(QStringLiteral("A/A_0001.IIQ"));
    live.write(QStringLiteral("A/A_0002.IIQ"));
    live.write(QStringLiteral("A/A_0003.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0003.IIQ")).has_value(); }));

    ASSERT_TRUE(QFile::remove(live.path(QStringLiteral("A/A_0001.IIQ"))));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return !live.file(QStringLiteral("A/A_0001.IIQ")).has_value(); }));

    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("B"))));
    ASSERT_TRUE(
        QFile::rename(live.path(QStringLiteral("A/A_0002.IIQ")), live.path(QStringLiteral("B/B_0002.IIQ"))));
    // The old path's rename and the new one's may be applied in either order when the
    // folder is new; both end up applied.
    ASSERT_TRUE(LiveFolder::eventually([&] {
        return live.file(QStringLiteral("B/B_0002.IIQ")).has_value() &&
               !live.file(QStringLiteral("A/A_0002.IIQ")).has_value();
    }));
    EXPECT_EQ(live.file(QStringLiteral("B/B_0002.IIQ"))->shotlistID, live.shotID(QStringLiteral("B")));

    // Once a file in the new settings folder is in, the folder is watched.
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A/CaptureOne/Settings153"))));
    live.write(QStringLiteral("A/A_0004.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0004.IIQ")).has_value(); }));
    live.write(QStringLiteral("A/CaptureOne/Settings153/A_0003.IIQ.cos"), settings(3));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0003.IIQ"))->starRating == 3; }));
    EXPECT_EQ(live.file(QStringLiteral("A/A_0003.IIQ"))->shotlistID, live.shotID(QStringLiteral("A")));
    // The settings file itself never becomes a capture file.
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 3);
}

TEST(LiveMonitoringTest, CreatingAndRemovingAShotFolderFlipsPathExistsEvenWithoutShotlistUpdates) {
    LiveFolder live({QStringLiteral("A")}, false);
    EXPECT_EQ(live.pathExists(QStringLiteral("A")), false);
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A"))));
    ASSERT_TRUE(LiveFolder::eventually([&] { return live.pathExists(QStringLiteral("A")) == true; }));
    live.write(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(QFile::remove(live.path(QStringLiteral("A/A_0001.IIQ"))));
    ASSERT_TRUE(QDir(live.path(QStringLiteral("A"))).removeRecursively());
    ASSERT_TRUE(LiveFolder::eventually([&] { return live.pathExists(QStringLiteral("A")) == false; }));
    // Only folders change while shotlist updates are off.
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 0);
}

TEST(LiveMonitoringTest, TempHiddenCaptureOneAndTestFolderFilesNeverBecomeCaptureFiles) {
    LiveFolder live({QStringLiteral("A")}, true, QStringLiteral("Tests"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    for (const QString& ignored :
         {QStringLiteral("A/temp.IIQ"), QStringLiteral("A/temp_0001.IIQ"), QStringLiteral("A/template.IIQ"),
          QStringLiteral("A/.A_0001.IIQ"), QStringLiteral(".hidden/A/A_0001.IIQ"),
          QStringLiteral("A/CaptureOne/A_0001.IIQ"), QStringLiteral("Tests/A/A_0001.IIQ"),
          QStringLiteral("A/A_0001.jpg")}) {
        live.write(ignored);
    }
    // Events are applied in order: once the last file is in, the others were handled.
    live.write(QStringLiteral("A/Temp_0001.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/Temp_0001.IIQ")).has_value(); }));
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 1);
    EXPECT_TRUE(log.messages().contains(
        QStringLiteral("Not adding to shotlist file <private>, it's not a raw image")));
    for (const QString& message : log.messages()) {
        EXPECT_FALSE(message.startsWith(QStringLiteral("Event Path: '<private>'")) &&
                     message.contains("temp"));
    }
}

TEST(LiveMonitoringTest, ABurstOfTwoThousandFilesAllArrive) {
    LiveFolder live({QStringLiteral("A")});
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A"))));
    for (int index = 1; index <= 2000; ++index) {
        live.write(QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(LiveFolder::eventually(
        [&] {
            return live.count(QStringLiteral(
                       "SELECT count(*) FROM captureFile WHERE shotlistId IS NOT NULL")) == 2000;
        },
        180000));
    EXPECT_EQ(live.count(outputs), 2000);
}

// Files that arrive while the writer is busy are written together, each event in a
// savepoint of its own: the one that fails leaves no trace and its log line, the others
// stay; the pending count rises while they wait and falls to nought once written. The
// events come by hand, all while the writer is busy: the service spreads them out on a
// loaded machine, and one let through late would make a commit of its own.
TEST(LiveMonitoringTest, EventsQueuedTogetherShareATransactionAndKeepTheirOwnFates) {
    using namespace LiveTesting::EventNames;
    std::shared_ptr<LiveTesting::HandStream> stream;
    LiveFolder live({QStringLiteral("A")}, true, std::nullopt,
                    {.makeStream = LiveTesting::HandStream::into(stream)});
    ASSERT_TRUE(stream);
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A"))));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    std::vector<std::int64_t> pending;
    QObject::connect(&live.worker().monitor().backlog(), &Tessery::LiveBacklog::pendingLiveEventsChanged,
                     &live.worker(), [&](int count) { pending.push_back(count); });
    std::atomic<int> fileCommits = 0;
    live.worker().dbQueue().writeWithoutTransaction([&](Database& db) {
        db.execute(
            QStringLiteral("CREATE TEMP TRIGGER refuseThird BEFORE INSERT ON main.captureFile "
                           "WHEN NEW.path = 'A/A_0003.IIQ' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        db.addCommitObserver([&](Database&, const Platform::Sql::TableSet& tables) {
            if (tables.contains(QStringLiteral("capturefile"))) {
                ++fileCommits;
            }
        });
    });
    std::promise<void> holding;
    std::promise<void> release;
    auto hold = std::async(std::launch::async, [&] {
        live.worker().dbQueue().write([&](Database&) {
            holding.set_value();
            release.get_future().wait();
        });
    });
    holding.get_future().wait();
    std::vector<Driftwatch::FSEvent> events;
    for (int index = 1; index <= 6; ++index) {
        const QString name = QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'));
        live.write(name);
        events.push_back(LiveTesting::event(live.path(name), file | created));
        events.push_back(LiveTesting::event(live.path(name), file | modified));
    }
    ASSERT_TRUE(stream->deliver(events));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.worker().monitor().backlog().pendingLiveEvents() == 6; }));
    release.set_value();
    hold.get();
    ASSERT_TRUE(LiveFolder::eventually([&] {
        return live.count(QStringLiteral("SELECT count(*) FROM captureFile")) == 5 && pending.back() == 0;
    }));
    EXPECT_FALSE(live.file(QStringLiteral("A/A_0003.IIQ")));
    EXPECT_EQ(live.count(outputs), 5);
    EXPECT_TRUE(statusIsCurrent(live, QStringLiteral("A")));
    // The first event's batch, then the rest queued meanwhile.
    EXPECT_LE(fileCommits.load(), 2);
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count(QStringLiteral("Created capture file <private> for shot <private>")), 5);
    EXPECT_EQ(messages.count(QStringLiteral("Failed to save file at <private> to shotlist: <private>")), 1);
    EXPECT_EQ(live.worker().monitor().backlog().pendingLiveEvents(), 0);
}

// The shots a new file is matched against are kept from one batch to the next: each
// change made between two batches through the editing paths reaches the next file, and
// the file's status update starts from the shot as stored (a dropped shot stays dropped).
TEST(LiveMonitoringTest, ShotAndPatternChangesBetweenBatchesReachTheNextFile) {
    using Tessery::TextColumns::shotName;
    using Tessery::TextColumns::shotNickname;
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")});
    Platform::Sql::DatabaseQueue& queue = live.worker().dbQueue();
    const std::int64_t a = *live.shotID(QStringLiteral("A"));
    const std::int64_t b = *live.shotID(QStringLiteral("B"));
    const auto edit = [&](std::int64_t shot, const Tessery::TextColumn<Keelstone::Shot>& column,
                          const QString& text) {
        return [&queue, shot, column, text] {
            queue.write([&](Database& db) { Tessery::writeTextColumn(db, shot, column, text); });
        };
    };
    const auto capturePattern = [&](const QString& text) {
        return [&queue, text] {
            queue.write([&](Database& db) { Tessery::PatternEditing::applyCapturePattern(db, text); });
        };
    };
    const auto finished = [](const std::shared_future<void>& operation) {
        ASSERT_TRUE(LiveFolder::eventually(
            [&] { return operation.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    };
    const auto shotB = [&] {
        return queue.read([](Database& db) {
            return *Keelstone::Shot::all().filter(QStringLiteral("name = 'B'")).fetchOne(db);
        });
    };
    std::optional<std::int64_t> added;
    struct Step {
        const char* change;
        std::function<void()> apply;
        QString file;
        std::optional<QString> shot; // by name
    };
    const std::vector<Step> steps{
        {"none", {}, QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A")},
        {"renamed", edit(a, shotName(), QStringLiteral("C")), QStringLiteral("C/C_0001.IIQ"),
         QStringLiteral("C")},
        {"old name", {}, QStringLiteral("A/A_0002.IIQ"), std::nullopt},
        {"added", [&] { finished(live.worker().shotlist().addShot()); },
         QStringLiteral("New Shot/New Shot_0001.IIQ"), QStringLiteral("New Shot")},
        {"deleted",
         [&] {
             added = live.shotID(QStringLiteral("New Shot"));
             finished(live.worker().shotlist().deleteShots({*added}));
         },
         QStringLiteral("New Shot/New Shot_0002.IIQ"), std::nullopt},
        {"nickname unused", edit(b, shotNickname(), QStringLiteral("Bee")), QStringLiteral("B/B_0001.IIQ"),
         QStringLiteral("B")},
        {"pattern by nickname",
         capturePattern(
             QStringLiteral("{Shot shotNickname}/{Shot shotNickname}_{RegexCount 4}{FileExtension}")),
         QStringLiteral("Bee/Bee_0001.IIQ"), QStringLiteral("B")},
        {"nickname", edit(b, shotNickname(), QStringLiteral("Bumble")),
         QStringLiteral("Bumble/Bumble_0001.IIQ"), QStringLiteral("B")},
        {"set list unused",
         [&] { finished(live.worker().shotlist().updateSetList(b, QStringLiteral("Studio"))); },
         QStringLiteral("Bumble/Bumble_0002.IIQ"), QStringLiteral("B")},
        {"pattern by set list",
         capturePattern(QStringLiteral("{Shot shotSetList}/{Shot shotName}_{RegexCount 4}{FileExtension}")),
         QStringLiteral("Studio/B_0001.IIQ"), QStringLiteral("B")},
        {"set list", [&] { finished(live.worker().shotlist().updateSetList(b, QStringLiteral("Garden"))); },
         QStringLiteral("Garden/B_0001.IIQ"), QStringLiteral("B")},
        {"dropped", [&] { finished(live.worker().shotlist().toggleDroppedStatus({shotB()}, true)); },
         QStringLiteral("Garden/B_0002.IIQ"), QStringLiteral("B")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        if (step.apply) {
            step.apply();
        }
        live.write(step.file);
        ASSERT_TRUE(LiveFolder::eventually([&] { return live.file(step.file).has_value(); }));
        EXPECT_EQ(live.file(step.file)->shotlistID,
                  step.shot ? live.shotID(*step.shot) : std::optional<std::int64_t>());
    }
    EXPECT_TRUE(shotB().dropped());
    EXPECT_TRUE(statusIsCurrent(live, QStringLiteral("B")));
}

TEST(LiveMonitoringTest, BadInputIsLoggedAndTheWatcherKeepsRunning) {
    LiveFolder live({QStringLiteral("A")});
    Platform::LogCapture log(QStringLiteral("Tessery"));
    live.write(QStringLiteral("A/A_0001.xmp"), "<not xml");
    live.write(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0001.IIQ")).has_value(); }));
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Failed to read metadata for new file <private>: <private>")));
    // A file that is gone before it is read.
    {
        // Written by the watcher's event loop while the test waits.
        live.worker().monitor().watch().coordinator()->addFile(
            QUrl::fromLocalFile(live.path(QStringLiteral("A/A_0009.IIQ"))));
    }
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Failed to save file at <private> to shotlist: <private>")));
    live.write(QStringLiteral("A/A_0002.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0002.IIQ")).has_value(); }));
}

// Sidecars nested 150,000 levels deep (about 1 MB) arriving while the folder is
// watched: the RAW file still becomes a row, the settings change is refused, both are
// logged, and the process keeps running.
TEST(LiveMonitoringReliability, DeeplyNestedSidecarsAreLoggedAndSkipped) {
    constexpr int hostile = 150000;
    const QByteArray open = QByteArrayLiteral("<n>").repeated(hostile);
    const QByteArray close = QByteArrayLiteral("</n>").repeated(hostile);
    LiveFolder live({QStringLiteral("A")});
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Once a file arrived after the settings folder was made, that folder is watched.
    ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A/CaptureOne/Settings153"))));
    live.write(QStringLiteral("A/A_0002.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0002.IIQ")).has_value(); }));

    live.write(QStringLiteral("A/A_0001.xmp"),
               "<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>" +
                   open + "5" + close + "</xmp:Rating></x:xmpmeta>");
    live.write(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(
        LiveFolder::eventually([&] { return live.file(QStringLiteral("A/A_0001.IIQ")).has_value(); }));
    EXPECT_EQ(live.file(QStringLiteral("A/A_0001.IIQ"))->starRating, 0);
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Failed to read metadata for new file <private>: <private>")));

    live.write(QStringLiteral("A/CaptureOne/Settings153/A_0002.IIQ.cos"),
               "<IMG><VAR><AL><E K=\"Basic_Rating\" V=\"4\"/>" + open + close + "</AL></VAR></IMG>");
    ASSERT_TRUE(LiveFolder::eventually([&] {
        return log.messages().contains(QStringLiteral("Failed to update metadata of <private>: <private>"));
    }));
    EXPECT_EQ(live.file(QStringLiteral("A/A_0002.IIQ"))->starRating, 0);
}

TEST(CoordinatorHandlerTest, MetadataUpdatesTouchOnlyMetadataColumnsOfAnExistingRow) {
    LiveFolder live({QStringLiteral("A"), QStringLiteral("B")}, false);
    auto& coordinator = *live.worker().monitor().watch().coordinator();
    // Written by the watcher's event loop while the test waits.
    live.write(QStringLiteral("A/A_0001.IIQ"), "twelve bytes");
    live.write(QStringLiteral("A/CaptureOne/Settings1/A_0001.IIQ.cos"), settings(5));
    const QUrl url = QUrl::fromLocalFile(live.path(QStringLiteral("A/A_0001.IIQ")));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // No row: nothing is inserted.
    coordinator.updateMetadata(url);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 0);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Could not find capture file for <private>")));
    // A row whose shot was set by hand keeps its shot; a change of its settings file
    // leaves its size, a change of the RAW file itself stores the size it has now.
    const std::int64_t b = *live.shotID(QStringLiteral("B"));
    live.worker().dbQueue().write([&](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                           "VALUES ('A/A_0001.IIQ', 1, 0, 0, ?)"),
            {b});
    });
    coordinator.updateMetadata(
        QUrl::fromLocalFile(live.path(QStringLiteral("A/CaptureOne/Settings1/A_0001.IIQ.cos"))));
    auto file = live.file(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->starRating, 5);
    EXPECT_EQ(file->fileSize, 1);
    EXPECT_EQ(file->shotlistID, live.shotID(QStringLiteral("B")));
    coordinator.updateMetadata(url);
    file = live.file(QStringLiteral("A/A_0001.IIQ"));
    EXPECT_EQ(file->fileSize, 12);
    EXPECT_EQ(file->shotlistID, live.shotID(QStringLiteral("B")));
}

TEST(CoordinatorHandlerTest, EventsOfFilesWrittenInPlaceLeaveTheFinalSizeAndSettings) {
    using Flag = Driftwatch::StreamEventFlag;
    const struct {
        const char* name;
        QString eventPath;
        Flag flags;
        std::int64_t size;
        std::int64_t rating;
    } cases[] = {
        // The writer closed the RAW file: its size is final now.
        {"RAW file closed after writing", QStringLiteral("A/A_0001.IIQ"),
         Flag::itemModified | Flag::itemIsFile, 4096, 4},
        // A new settings folder's scan reports its complete file as created only.
        {"settings file found by a new folder's scan",
         QStringLiteral("A/CaptureOne/Settings9/A_0001.IIQ.cos"), Flag::itemCreated | Flag::itemIsFile, 1, 4},
        {"settings file closed after writing", QStringLiteral("A/CaptureOne/Settings9/A_0001.IIQ.cos"),
         Flag::itemModified | Flag::itemIsFile, 1, 4},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LiveFolder live({QStringLiteral("A")}, false);
        const auto coordinator = Tessery::StorageCoordinator::create(QUrl::fromLocalFile(live.capturePath()),
                                                                     live.worker().dbQueue(), {});
        ASSERT_TRUE(coordinator);
        live.write(QStringLiteral("A/A_0001.IIQ"), QByteArray(4096, 'r'));
        live.write(QStringLiteral("A/CaptureOne/Settings9/A_0001.IIQ.cos"), settings(4));
        // The row as it was stored when the file appeared, before it was written.
        live.worker().dbQueue().write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                      "VALUES ('A/A_0001.IIQ', 1, 0, 0)"));
        });
        // Written by the watcher's event loop while the test waits.
        coordinator->handle({QUrl::fromLocalFile(live.path(testCase.eventPath)), testCase.flags, 1});
        const auto file = live.file(QStringLiteral("A/A_0001.IIQ"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileSize, testCase.size);
        EXPECT_EQ(file->starRating, testCase.rating);
        EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 1);
    }
}

TEST(LiveMonitoringTest, AFileWrittenInPlaceIsStoredWithTheSizeItHasWhenClosed) {
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"into an existing shot folder", QStringLiteral("A/A_0001.IIQ")},
        {"into a folder made just before", QStringLiteral("B/B_0001.IIQ")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LiveFolder live({QStringLiteral("A"), QStringLiteral("B")});
        ASSERT_TRUE(QDir().mkpath(live.path(QStringLiteral("A"))));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(live.path(testCase.path)).absolutePath()));
        // As cp or a tethering tool writes: the file appears, then grows while open.
        QFile out(live.path(testCase.path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, 'r'));
        out.flush();
        ASSERT_TRUE(LiveFolder::eventually([&] { return live.file(testCase.path).has_value(); }));
        const QByteArray chunk(256 * 1024, 'r');
        for (int index = 0; index < 8; ++index) {
            out.write(chunk);
            out.flush();
        }
        out.close();
        const std::int64_t total = 4096 + 8 * chunk.size();
        EXPECT_TRUE(LiveFolder::eventually([&] { return live.file(testCase.path)->fileSize == total; }))
            << live.file(testCase.path)->fileSize;
    }
}

TEST(CoordinatorHandlerTest, RelativePathsAndExclusionRules) {
    LiveFolder live({}, false, QStringLiteral("Tests"));
    const auto& coordinator = *live.worker().monitor().watch().coordinator();
    EXPECT_EQ(coordinator.relativePath(QUrl::fromLocalFile(live.path(QStringLiteral("A/B C.IIQ")))),
              QStringLiteral("A/B C.IIQ"));
    EXPECT_EQ(coordinator.relativePath(QUrl::fromLocalFile(QStringLiteral("/elsewhere/x.IIQ"))),
              QStringLiteral("/elsewhere/x.IIQ"));
    EXPECT_TRUE(coordinator.isExcluded(QStringLiteral(".x/A.IIQ")));
    EXPECT_TRUE(coordinator.isExcluded(QStringLiteral("A/CaptureOne/A.IIQ")));
    EXPECT_TRUE(coordinator.isExcluded(QStringLiteral("Tests/A.IIQ")));
    EXPECT_FALSE(coordinator.isExcluded(QStringLiteral("A/Tests.IIQ")));
    EXPECT_FALSE(coordinator.isExcluded(QStringLiteral("A/A.IIQ")));
    // As deep as the walk reads, and no deeper.
    EXPECT_FALSE(coordinator.isExcluded(QStringLiteral("d/").repeated(256) + QStringLiteral("A.IIQ")));
    EXPECT_TRUE(coordinator.isExcluded(QStringLiteral("d/").repeated(257) + QStringLiteral("A.IIQ")));
}

} // namespace

namespace {

TEST(CoordinatorHandlerTest, LostEventsRescanTheCaptureFolder) {
    // The worker's own watcher leaves files alone; a second, unstarted one sees only
    // what it is handed.
    LiveFolder live({QStringLiteral("A")}, false, QStringLiteral("Tests"));
    Tessery::StorageCoordinator::Options options;
    options.testFolderName = QStringLiteral("Tests");
    const auto coordinator = Tessery::StorageCoordinator::create(QUrl::fromLocalFile(live.capturePath()),
                                                                 live.worker().dbQueue(), options);
    ASSERT_TRUE(coordinator);
    live.write(QStringLiteral("A/A_0001.IIQ"));
    live.write(QStringLiteral("A/A_0002.IIQ"));
    live.write(QStringLiteral("Tests/A/A_0001.IIQ"));
    // One stored file is still there: a folder that holds none of the stored ones is
    // taken for another disk and changes nothing.
    live.worker().dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                  "VALUES ('A/gone.IIQ', 1, 0, 0), ('A/A_0001.IIQ', 3, 0, 0)"));
    });
    // Written by the watcher's event loop while the test waits.
    coordinator->handle(
        {QUrl::fromLocalFile(live.capturePath()),
         Driftwatch::StreamEventFlag::mustScanSubDirs | Driftwatch::StreamEventFlag::kernelDropped, 1});
    EXPECT_TRUE(live.file(QStringLiteral("A/A_0001.IIQ")));
    EXPECT_TRUE(live.file(QStringLiteral("A/A_0002.IIQ")));
    // Its removal was not seen: it stays counted until the folder is counted anew.
    EXPECT_TRUE(live.file(QStringLiteral("A/gone.IIQ")));
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile")), 3);
    EXPECT_EQ(live.pathExists(QStringLiteral("A")), true);
}

} // namespace

namespace {

// Every shot folder's existence is looked at again after lost events: in one commit,
// as live events are written, not one transaction a folder. The rescan's watcher is the
// one writer: the worker's own stops before the folders are made (it would write what it
// saw of them in commits of its own), and the batch's time budget is measured by a clock
// that stands still, so that a slow machine does not end the batch early.
TEST(CoordinatorHandlerTest, ARescanRefreshesTheShotFoldersInOneCommit) {
    const QStringList shots = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const Tessery::ManualLiveClock clock;
    LiveFolder live(shots, false);
    live.worker().monitor().watch().coordinator()->stopMonitoring();
    const auto coordinator =
        Tessery::StorageCoordinator::create(QUrl::fromLocalFile(live.capturePath()), live.worker().dbQueue(),
                                            {.shotlistUpdates = false, .clock = &clock});
    ASSERT_TRUE(coordinator);
    for (const QString& shot : shots) {
        ASSERT_TRUE(QDir().mkpath(live.path(shot)));
    }
    auto commits = std::make_shared<std::atomic<int>>(0);
    const int observer = live.worker().dbQueue().write([&](Database& db) {
        return db.addCommitObserver([commits](Database&, const Platform::Sql::TableSet& tables) {
            if (tables.contains(QStringLiteral("shoturl"))) {
                ++*commits;
            }
        });
    });
    // Written by the watcher's event loop while the test waits.
    coordinator->handle(
        {QUrl::fromLocalFile(live.capturePath()),
         Driftwatch::StreamEventFlag::mustScanSubDirs | Driftwatch::StreamEventFlag::kernelDropped, 1});
    live.worker().dbQueue().write([&](Database& db) { db.removeTransactionObserver(observer); });
    for (const QString& shot : shots) {
        EXPECT_EQ(live.pathExists(shot), true) << shot.toStdString();
    }
    EXPECT_EQ(commits->load(), 1);
}

} // namespace
