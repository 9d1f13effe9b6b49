#include "platform/concurrency/ThreadPool.h"
#include "platform/testing/HeldGlobalPool.h"
#include "platform/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Qt's painting waits for the pieces it hands to its global pool: our tasks run beside
// that pool, so one that is busy neither delays them nor is filled by them.
TEST(ThreadPool, ATaskRunsWhileQtsGlobalPoolIsBusy) {
    const Testing::HeldGlobalPool held;
    std::atomic<bool> ran = false;
    Platform::startInThreadPool([&] { ran = true; });
    ASSERT_TRUE(Testing::waitUntil([&] { return ran.load(); }, 60000));
    EXPECT_TRUE(held.held());
}

} // namespace
