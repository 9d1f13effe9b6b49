// The event loop over the live writer's real rooms and a document made from the
// application's schema, fed groups as the stream hands them over; closed before it
// starts, it writes what was queued and ends, so nothing is waited for.
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWriteRetry.h"
#include "app/live/tests/BatchFixture.h"

#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

using LiveTesting::BatchFixture;
using Platform::Sql::DatabaseError;

struct LoopFixture : BatchFixture {
    LoopFixture() {
        pending.setHandler([this](int files, bool catchingUp) {
            reports.push_back(files);
            signs.push_back({files, catchingUp});
        });
        retry.setHandler([this](const DatabaseError* error) {
            told.push_back(error ? std::optional(error->storage()) : std::nullopt);
        });
    }

    // Hands the work's events to the loop in groups of `size`, then lets it write them all.
    void run(const std::deque<Tessery::LiveWork>& work, std::size_t size) {
        Driftwatch::EventGroup group;
        for (const Tessery::LiveWork& item : work) {
            group.events.push_back(item.event);
            if (group.events.size() == size) {
                loop.receive(std::exchange(group, {}));
            }
        }
        loop.receive(group);
        received = reports.size();
        loop.close();
        loop.start();
        loop.join();
    }
    // The files still to write as told after the events were received.
    std::vector<int> written() const {
        return {reports.begin() + static_cast<std::ptrdiff_t>(received), reports.end()};
    }

    Tessery::LiveEventScope scope{folder.path() + QLatin1Char('/'), true};
    Tessery::LivePendingCount pending;
    Tessery::LiveWriteRetry retry{QStringLiteral("Capture")};
    // Set by the test; read by the loop and a comparison's task.
    std::atomic<bool> stopping{false};
    Tessery::LiveCatchUp catchUp{QStringLiteral("Capture"),
                                 folder.path() + QLatin1Char('/'),
                                 std::nullopt,
                                 true,
                                 *queue,
                                 retry,
                                 stopping};
    Tessery::LiveFolderPresence presence{folder.path() + QLatin1Char('/')};
    Tessery::LiveEventLoop loop{batchWriter, catchUp, presence, pending, retry, stopping, scope, clock};
    std::vector<int> reports;
    std::vector<std::pair<int, bool>> signs;
    std::size_t received = 0;
    std::vector<std::optional<DatabaseError::Storage>> told;
};

TEST(LiveEventLoop, EventsThatArrivedTogetherAreWrittenInBatchesOfAtMostFiveHundred) {
    LoopFixture fixture;
    fixture.run(fixture.rawFiles(1200, true), 100);
    EXPECT_EQ(fixture.reports.at(fixture.received - 1), 1200);
    // One report a batch, as each is committed.
    EXPECT_EQ(fixture.written(), (std::vector<int>{700, 200, 0}));
    EXPECT_EQ(fixture.count(QStringLiteral("SELECT count(*) FROM captureFile")), 1200);
    EXPECT_TRUE(fixture.told.empty());
    EXPECT_FALSE(fixture.retry.failed());
}

TEST(LiveEventLoop, AStorageFailureReachesTheRetryAndNoOtherFailureDoes) {
    const struct {
        const char* name;
        int files;
        std::function<void(LoopFixture&)> prepare;
        std::vector<std::optional<DatabaseError::Storage>> told;
        bool everyFileStored;
    } cases[] = {
        {"the disk is full",
         300,
         [](LoopFixture& fixture) { fixture.limitPages(true); },
         {DatabaseError::Storage::full},
         false},
        {"a row is refused",
         300,
         [](LoopFixture& fixture) {
             fixture.execute(QStringLiteral("CREATE TEMP TRIGGER refuse AFTER INSERT ON captureFile "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
         },
         {},
         false},
        // The files fit in the pages there are; counting their shot's status again needs
        // more room than the disk has left.
        {"only a shot's status finds the disk full",
         2,
         [](LoopFixture& fixture) {
             fixture.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
             fixture.execute(QStringLiteral("CREATE TABLE ballast (bytes BLOB)"));
             fixture.execute(QStringLiteral("CREATE TEMP TRIGGER grow AFTER UPDATE OF status ON shotlist "
                                            "BEGIN INSERT INTO ballast VALUES (zeroblob(1000000)); END"));
             fixture.limitPages(true);
         },
         {DatabaseError::Storage::full},
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LoopFixture fixture;
        const std::deque<Tessery::LiveWork> work = fixture.rawFiles(testCase.files, true);
        testCase.prepare(fixture);
        fixture.run(work, 50);
        EXPECT_EQ(fixture.told, testCase.told);
        EXPECT_EQ(fixture.retry.failed(), !testCase.told.empty());
        EXPECT_EQ(fixture.count(QStringLiteral("SELECT count(*) FROM captureFile")) == testCase.files,
                  testCase.everyFileStored);
        // Written or not, every event was taken.
        EXPECT_EQ(fixture.pending.events(), 0);
        EXPECT_EQ(fixture.written().back(), 0);
    }
}

// A catch-up's files go through the same batches as live events, and the loop tells
// each change of what is left and of the sign, once.
TEST(LiveEventLoop, ACatchUpsFilesAreWrittenInBatchesAndEveryChangeIsTold) {
    LoopFixture fixture;
    fixture.rawFiles(1200);
    std::promise<void> caughtUp;
    fixture.catchUp.setCaughtUpHandler([&](const Tessery::CatchUpRequest&) { caughtUp.set_value(); });
    fixture.loop.start();
    fixture.loop.askCatchUp(std::nullopt, Tessery::CatchUpRequest::Cause::opening);
    ASSERT_EQ(caughtUp.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    fixture.loop.close();
    fixture.loop.join();
    EXPECT_EQ(fixture.count(QStringLiteral("SELECT count(*) FROM captureFile")), 1200);
    EXPECT_EQ(fixture.signs, (std::vector<std::pair<int, bool>>{
                                 {0, true}, {1200, true}, {700, true}, {200, true}, {0, false}}));
    EXPECT_FALSE(fixture.catchUp.unfinished());
}

// The counts are told outside every lock of the live writer: a handler that turns to the
// watcher again, here asking for a catch-up once the first is told done, is heard as the
// loop goes on.
TEST(LiveEventLoop, AReportsHandlerMayAskForACatchUp) {
    LoopFixture fixture;
    fixture.rawFiles(3);
    std::promise<void> caughtUpTwice;
    // Written on the loop; read there and by the thread a report is told on.
    std::atomic<int> caughtUp{0};
    fixture.catchUp.setCaughtUpHandler([&](const Tessery::CatchUpRequest&) {
        if (++caughtUp == 2) {
            caughtUpTwice.set_value();
        }
    });
    std::atomic<bool> askedAgain{false};
    fixture.pending.setHandler([&](int files, bool catchingUp) {
        // On the loop, as the first catch-up's sign goes down.
        if (caughtUp == 1 && !catchingUp && files == 0 && !askedAgain.exchange(true)) {
            fixture.loop.askCatchUp(std::nullopt, Tessery::CatchUpRequest::Cause::failedWrites);
        }
    });
    fixture.loop.start();
    fixture.loop.askCatchUp(std::nullopt, Tessery::CatchUpRequest::Cause::opening);
    ASSERT_EQ(caughtUpTwice.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    fixture.loop.close();
    fixture.loop.join();
    EXPECT_TRUE(askedAgain);
    EXPECT_EQ(fixture.count(QStringLiteral("SELECT count(*) FROM captureFile")), 3);
}

} // namespace
