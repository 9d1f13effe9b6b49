// The event loop over the live writer's real rooms and a document made from the
// application's schema, fed groups as the stream hands them over; closed before it
// starts, it writes what was queued and ends, so nothing is waited for.
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWriteRetry.h"
#include "app/live/tests/BatchFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using LiveTesting::BatchFixture;
using Platform::Sql::DatabaseError;

struct LoopFixture : BatchFixture {
    LoopFixture() {
        pending.setHandler([this](int files, bool) { reports.push_back(files); });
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

    Tessery::LivePendingCount pending;
    Tessery::LiveWriteRetry retry{QStringLiteral("Capture")};
    std::atomic<bool> stopping{false};
    Tessery::LiveCatchUp catchUp{QStringLiteral("Capture"),
                                 folder.path() + QLatin1Char('/'),
                                 std::nullopt,
                                 true,
                                 *queue,
                                 retry,
                                 stopping};
    Tessery::LiveFolderPresence presence{folder.path() + QLatin1Char('/')};
    Tessery::LiveEventLoop loop{batchWriter, catchUp, presence, pending, retry, stopping, true, clock};
    std::vector<int> reports;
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

TEST(LiveEventLoop, ABatchsStorageFailureReachesTheRetryAndNoOtherFailureDoes) {
    const struct {
        const char* name;
        bool full;
        std::vector<std::optional<DatabaseError::Storage>> told;
    } cases[] = {
        {"the disk is full", true, {DatabaseError::Storage::full}},
        {"a row is refused", false, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LoopFixture fixture;
        const std::deque<Tessery::LiveWork> work = fixture.rawFiles(300, true);
        if (testCase.full) {
            fixture.limitPages(true);
        } else {
            fixture.execute(QStringLiteral("CREATE TEMP TRIGGER refuse AFTER INSERT ON captureFile "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        fixture.run(work, 50);
        EXPECT_EQ(fixture.told, testCase.told);
        EXPECT_EQ(fixture.retry.failed(), testCase.full);
        // Written or not, every event was taken.
        EXPECT_EQ(fixture.pending.events(), 0);
        EXPECT_EQ(fixture.written().back(), 0);
    }
}

} // namespace
