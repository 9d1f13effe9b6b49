/*
 * Checks Platform::ThreadRole. The predefined mainThread role is current only on the thread
 * running the tests. A ThreadRoleScope gives a role to its own thread while it lasts, and an inner
 * scope hides the outer role until it ends. In debug builds, the assertions abort with a message
 * naming the role.
 */
#include "platform/concurrency/ThreadRole.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using Platform::ThreadRole;
using Platform::ThreadRoleScope;

// constinit forces constant initialization, so the role exists before any test or thread reads it.
constinit const ThreadRole loopThread("test loop");

TEST(ThreadRole, TheMainThreadIsTheApplicationsThread) {
    EXPECT_TRUE(Platform::mainThread.isCurrent());
    Platform::assertMainThread();
    bool elsewhere = true;
    std::thread([&] { elsewhere = Platform::mainThread.isCurrent(); }).join();
    EXPECT_FALSE(elsewhere);
}

// A scope gives its thread the role until it ends, and only that thread.
TEST(ThreadRole, AScopeGivesItsThreadTheRole) {
    const ThreadRole otherLoop("other test loop");
    EXPECT_FALSE(loopThread.isCurrent());
    {
        const ThreadRoleScope role(loopThread);
        EXPECT_TRUE(loopThread.isCurrent());
        loopThread.assertCurrent();
        {
            const ThreadRoleScope inner(otherLoop);
            EXPECT_TRUE(otherLoop.isCurrent());
            // The inner scope replaces the role instead of adding a second one, so loopThread is
            // not current until the inner scope ends.
            EXPECT_FALSE(loopThread.isCurrent());
        }
        EXPECT_TRUE(loopThread.isCurrent());
        bool elsewhere = true;
        std::thread([&] { elsewhere = loopThread.isCurrent(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(loopThread.isCurrent());
    EXPECT_FALSE(otherLoop.isCurrent());
}

#ifndef QT_NO_DEBUG
TEST(ThreadRoleDeathTest, MainOnlyCodeCalledOffMainStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { Platform::assertMainThread(); }).join(), "only on the main thread");
    EXPECT_DEATH(loopThread.assertCurrent(), "only on the test loop");
}
#endif

} // namespace
