/*
 * Tests a Progress value across threads: its starting state, how changes made on a worker reach
 * observers on the main thread as one coalesced latest value, how removing an observer stops its
 * calls, that a progress released before its queued delivery is left alone, and how a stop token
 * in scope when the progress is made turns later changes into OperationCancelled. Deliveries run
 * on the main thread while the test waits there in Testing::waitUntil, so that wait must let
 * queued main-thread work run.
 */
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/StopToken.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/indexing/Progress.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using Keelstone::Progress;
using Keelstone::ProgressValue;

// Checks the defaults before any setter has run: indeterminate, zero completed units and an empty
// description.
TEST(ProgressTests, StartsIndeterminateWithoutTexts) {
    const auto progress = Progress::make();
    EXPECT_TRUE(progress->value().isIndeterminate());
    EXPECT_EQ(progress->value().completedUnitCount, 0);
    EXPECT_TRUE(progress->value().description.isEmpty());
}

TEST(ProgressTests, ChangesFromAWorkerReachTheMainThreadAsTheLatestValue) {
    // The observer records whether every call ran on the main thread, so the test itself must
    // start there.
    Platform::assertMainThread();
    const auto progress = Progress::make();
    std::vector<ProgressValue> seen;
    bool onMain = true;
    progress->addObserver([&](const ProgressValue& value) {
        onMain = onMain && Platform::isMainThread();
        seen.push_back(value);
    });
    // The worker makes 2002 changes: one description, one total, then an additional description
    // and an increment for each of 1000 files.
    std::thread worker([&] {
        progress->setDescription(QStringLiteral("Reading Metadata"));
        progress->setTotalUnitCount(1000);
        for (int i = 0; i < 1000; ++i) {
            progress->setAdditionalDescription(QStringLiteral("IMG_%1.IIQ").arg(i));
            progress->incrementCompletedUnitCount();
        }
    });
    // Joining first means every change is made before the wait, which ends once a delivery carries
    // the final count of 1000.
    worker.join();
    ASSERT_TRUE(Testing::waitUntil([&] { return !seen.empty() && seen.back().completedUnitCount == 1000; }));
    EXPECT_TRUE(onMain);
    // Bursts are coalesced: far fewer deliveries than changes.
    EXPECT_LT(seen.size(), 100u);
    // The last delivery holds the newest value of every field: the description set once before the
    // loop, and the file name from i = 999.
    EXPECT_EQ(seen.back().description, QStringLiteral("Reading Metadata"));
    EXPECT_EQ(seen.back().additionalDescription, QStringLiteral("IMG_999.IIQ"));
    EXPECT_EQ(seen.back().totalUnitCount, 1000);
}

TEST(ProgressTests, ARemovedObserverHearsNothingMore) {
    Platform::assertMainThread();
    const auto progress = Progress::make();
    int calls = 0;
    // addObserver returns the id that removeObserver later takes.
    const int id = progress->addObserver([&](const ProgressValue&) { ++calls; });
    progress->setDescription(QStringLiteral("Indexing Capture Folder"));
    ASSERT_TRUE(Testing::waitUntil([&] { return calls == 1; }));
    progress->removeObserver(id);
    // The second observer is a marker: once it has been called, the test stops waiting, and the
    // removed observer must still have been called only once.
    progress->setDescription(QStringLiteral("Again"));
    bool delivered = false;
    progress->addObserver([&](const ProgressValue&) { delivered = true; });
    progress->setTotalUnitCount(3);
    ASSERT_TRUE(Testing::waitUntil([&] { return delivered; }));
    EXPECT_EQ(calls, 1);
}

TEST(ProgressTests, AProgressDroppedBeforeDeliveryIsNotTouched) {
    // Made without a main-thread check; the change queues a delivery that runs only after the test
    // drops its reference.
    auto progress = Progress::make();
    progress->setDescription(QStringLiteral("Gone"));
    // Drops the test's only handle while the delivery is still queued.
    progress.reset();
    // The queued call finds no progress and does nothing.
    bool later = false;
    // A task queued behind the delivery gives the test a point at which to stop waiting.
    Platform::runOnMain([&] { later = true; });
    EXPECT_TRUE(Testing::waitUntil([&] { return later; }));
}

namespace {

// A progress made while its work's stop token is in scope throws at the next change
// once the token is stopped, even when the change is made on another thread.
TEST(ProgressCancellation, aStoppedOwnerEndsTheWorkAtItsNextChange) {
    std::stop_source owner;
    std::shared_ptr<Keelstone::Progress> progress;
    {
        // The braces end the scope right after make, so the progress must keep the token it saw at
        // creation.
        const Platform::StopTokenScope scope(owner.get_token());
        progress = Keelstone::Progress::make();
    }
    // Before the stop request the change goes through, leaving the count at 1.
    progress->incrementCompletedUnitCount();
    owner.request_stop();
    // Both kinds of change throw once the owner is stopped.
    EXPECT_THROW(progress->incrementCompletedUnitCount(), Keelstone::OperationCancelled);
    EXPECT_THROW(progress->setAdditionalDescription(QStringLiteral("next.cr3")),
                 Keelstone::OperationCancelled);
    // Neither cancelled change was applied, so the count is still the 1 set before the stop.
    EXPECT_EQ(progress->value().completedUnitCount, 1);

    // Without an owner, or with one that is still going, nothing stops.
    const auto free = Keelstone::Progress::make();
    EXPECT_NO_THROW(free->incrementCompletedUnitCount());
}

} // namespace
