/*
 * Checks that Platform::runOnMain hands its task to the main thread: a task posted from a serial
 * queue's thread runs on main, and one posted from main itself runs later instead of inside the
 * call.
 */
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

TEST(MainThread, TaskPostedFromAQueueRunsOnTheMainThread) {
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> done = false;
    Platform::SerialQueue queue(QStringLiteral("test.main"));
    queue.async([&] {
        EXPECT_FALSE(Platform::isMainThread());
        Platform::runOnMain([&] {
            ranOnMain = Platform::isMainThread();
            done = true;
        });
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
}

TEST(MainThread, PostingFromTheMainThreadDoesNotRunInline) {
    bool ran = false;
    Platform::runOnMain([&] { ran = true; });
    // Still false here; it can only become true while waitUntil lets the main thread run what was
    // posted.
    EXPECT_FALSE(ran);
    ASSERT_TRUE(Testing::waitUntil([&] { return ran; }));
}

} // namespace
