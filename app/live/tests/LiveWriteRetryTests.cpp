#include "app/live/LiveClock.h"
#include "app/live/LiveWriteRetry.h"
#include "app/live/tests/LiveLoopTesting.h"
#include "platform/sql/DatabaseError.h"

#include <QDateTime>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Tessery::LiveWriteRetry;

constexpr int sqliteFull = 13;

// A retry on a clock the test moves by hand; each test plays the event loop, whose
// schedule the retry is.
class LiveWriteRetryTest : public testing::Test {
protected:
    Tessery::ManualLiveClock clock;
    std::vector<bool> told; // true: a failure; false: recorded again
    LiveWriteRetry retry{QStringLiteral("Capture"), clock};
    const QDateTime waitingSince = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    LiveWriteRetryTest() {
        retry.setHandler(
            [this](const Platform::Sql::DatabaseError* error) { told.push_back(error != nullptr); });
    }

    void failWrite() {
        retry.noteFailure(
            Platform::Sql::DatabaseError(sqliteFull, QStringLiteral("database or disk is full")),
            waitingSince, std::nullopt);
    }
    // Moves the clock to the retry that is due next and asks for it, as the event loop
    // does after a turn that wrote nothing: the wait it had.
    std::chrono::milliseconds waitForRetry() REQUIRES(Tessery::liveLoop) {
        const std::optional<std::chrono::milliseconds> wait = retry.untilRetry();
        EXPECT_TRUE(wait);
        const std::chrono::milliseconds waited = wait.value_or(0ms);
        // Not a moment early.
        clock.advance(waited - 1ms);
        EXPECT_FALSE(retry.due(false));
        clock.advance(1ms);
        EXPECT_EQ(retry.due(false), waitingSince.addSecs(-5));
        return waited;
    }
};

// A disk that stays full: each catch-up that fails again doubles the wait, from two
// seconds up to a minute, and stays there; the handler hears of the first failure only.
TEST_F(LiveWriteRetryTest, EachFailedRetryDoublesTheWaitUpToAMinute) {
    const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());
    failWrite();
    EXPECT_TRUE(retry.failed());
    EXPECT_EQ(retry.untilRetry(), LiveWriteRetry::interval);
    // The first look starts the wait.
    EXPECT_FALSE(retry.due(false));
    std::vector<std::chrono::milliseconds> waits;
    waits.push_back(waitForRetry());
    for (int attempt = 0; attempt < 7; ++attempt) {
        // The catch-up asked for fails as well.
        failWrite();
        EXPECT_FALSE(retry.due(false));
        waits.push_back(waitForRetry());
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(retry.failed());
}

// The catch-up that records everything ends the failure: the handler hears of it and
// the next failure waits two seconds again.
TEST_F(LiveWriteRetryTest, ARetryThatWorksEndsTheFailureAndStartsTheWaitAgain) {
    const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());
    failWrite();
    EXPECT_FALSE(retry.due(false));
    waitForRetry();
    failWrite();
    EXPECT_FALSE(retry.due(false));
    EXPECT_EQ(waitForRetry(), 4s);
    // Nothing failed since the last retry was asked for.
    EXPECT_FALSE(retry.due(false));
    EXPECT_FALSE(retry.failed());
    EXPECT_EQ(retry.untilRetry(), std::nullopt);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    failWrite();
    EXPECT_FALSE(retry.due(false));
    EXPECT_EQ(waitForRetry(), 2s);
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

// A write that works while the wait runs shows the disk has room again: the retry is
// asked for at once.
TEST_F(LiveWriteRetryTest, AWriteThatWorksRetriesAtOnce) {
    const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());
    failWrite();
    EXPECT_FALSE(retry.due(false));
    EXPECT_EQ(retry.due(true), waitingSince.addSecs(-5));
}

// Only a full or failing disk is a storage failure; any other error waits for nothing.
TEST_F(LiveWriteRetryTest, OtherErrorsAreNoStorageFailure) {
    const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());
    constexpr int sqliteConstraint = 19;
    retry.noteFailure(Platform::Sql::DatabaseError(sqliteConstraint, QStringLiteral("constraint failed")),
                      waitingSince, std::nullopt);
    EXPECT_FALSE(retry.failed());
    EXPECT_EQ(retry.untilRetry(), std::nullopt);
    EXPECT_FALSE(retry.due(false));
    EXPECT_TRUE(told.empty());
}

} // namespace
