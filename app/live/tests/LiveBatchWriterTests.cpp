// The live writer's batches over a document made from the application's schema: their
// limits, measured by a clock that moves only when told, and their outcome.
#include "app/live/LiveBatchLimits.h"
#include "app/live/tests/BatchFixture.h"
#include "app/live/tests/LiveLoopTesting.h"
#include "platform/sql/Database.h"
#include "session_core/database/ShotURL.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using LiveTesting::BatchFixture;
using Limits = Tessery::LiveBatchLimits;
using Platform::Sql::DatabaseError;

const QString rows = QStringLiteral("SELECT count(*) FROM captureFile");

// Writes the next batch of `work` and drops what it took, as the event loop does.
Tessery::LiveBatchOutcome writeBatch(BatchFixture& fixture, std::deque<Tessery::LiveWork>& work) {
    const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());
    Tessery::LiveBatchOutcome outcome = fixture.batchWriter.write(work);
    work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(outcome.written));
    return outcome;
}

TEST(LiveBatchWriter, TakesAtMostFiveHundredItemsInOneTransaction) {
    BatchFixture fixture;
    std::deque<Tessery::LiveWork> work = fixture.rawFiles(1200);
    for (const int expected : {500, 1000, 1200}) {
        SCOPED_TRACE(expected);
        const Tessery::LiveBatchOutcome outcome = writeBatch(fixture, work);
        EXPECT_EQ(fixture.count(rows), expected);
        EXPECT_FALSE(outcome.storageFailure);
    }
    EXPECT_TRUE(work.empty());
    EXPECT_EQ(writeBatch(fixture, work).written, 0U);
}

TEST(LiveBatchWriter, EndsABatchOnceItsBudgetIsSpentButWritesOneAtLeast) {
    const struct {
        const char* name;
        std::chrono::milliseconds eachEvent;
        std::size_t written;
    } cases[] = {
        {"no time passes: the count ends it", std::chrono::milliseconds(0), Limits::maximumBatch},
        {"a 40 ms event: the fourth ends past the budget", std::chrono::milliseconds(40), 4},
        {"one event takes the whole budget", Limits::batchBudget, 1},
        {"one event takes longer than the budget", Limits::batchBudget * 3, 1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BatchFixture fixture;
        fixture.clock.stepEachRead(testCase.eachEvent);
        std::deque<Tessery::LiveWork> work = fixture.rawFiles(600, true);
        const Tessery::LiveBatchOutcome outcome = writeBatch(fixture, work);
        EXPECT_EQ(outcome.written, testCase.written);
        EXPECT_EQ(fixture.count(rows), static_cast<int>(testCase.written));
        EXPECT_EQ(work.size(), 600 - testCase.written);
    }
}

TEST(LiveBatchWriter, AFailingItemLeavesTheOthersOfItsBatchWritten) {
    BatchFixture fixture;
    std::deque<Tessery::LiveWork> work = fixture.rawFiles(5);
    // The second file's row is refused halfway: its savepoint takes back what it wrote.
    fixture.execute(
        QStringLiteral("CREATE TEMP TRIGGER refuse AFTER INSERT ON captureFile "
                       "WHEN NEW.path = 'A/A_0002.IIQ' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const Tessery::LiveBatchOutcome outcome = writeBatch(fixture, work);
    EXPECT_EQ(outcome.written, 5U);
    // Refused, not a disk that failed: nothing for the retry.
    EXPECT_FALSE(outcome.storageFailure);
    EXPECT_EQ(fixture.count(rows), 4);
    EXPECT_EQ(fixture.count(QStringLiteral("SELECT count(*) FROM captureFile WHERE path = 'A/A_0002.IIQ'")),
              0);
}

TEST(LiveBatchWriter, AFullDiskIsTheOutcomeOfTheBatch) {
    BatchFixture fixture;
    std::deque<Tessery::LiveWork> work = fixture.rawFiles(300);
    fixture.limitPages(true);
    const Tessery::LiveBatchOutcome outcome = writeBatch(fixture, work);
    EXPECT_EQ(outcome.written, 300U);
    ASSERT_TRUE(outcome.storageFailure);
    EXPECT_EQ(outcome.storageFailure->storage(), DatabaseError::Storage::full);
    EXPECT_LT(fixture.count(rows), 300);

    // Space again: the next batch writes, and says nothing failed.
    fixture.limitPages(false);
    std::deque<Tessery::LiveWork> again = fixture.rawFiles(300);
    const Tessery::LiveBatchOutcome next = writeBatch(fixture, again);
    EXPECT_EQ(next.written, 300U);
    EXPECT_FALSE(next.storageFailure);
    EXPECT_EQ(fixture.count(rows), 300);
}

} // namespace
