#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/MutexLocker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Platform::ConditionVariable;
using Platform::Mutex;
using Platform::MutexLocker;
using namespace std::chrono_literals;

// Whether another thread holds `mutex` (try_lock by its holder would be undefined).
bool heldElsewhere(Mutex& mutex) {
    bool free = false;
    std::thread([&] {
        if (mutex.try_lock()) {
            mutex.unlock();
            free = true;
        }
    }).join();
    return !free;
}

// The waiter takes the mutex and waits; the notifier can only take it if the wait let
// it go, and once woken the waiter holds it again until its scope ends.
TEST(ConditionVariable, AWaitReleasesTheMutexAndHoldsItAgainOnReturn) {
    Mutex mutex;
    ConditionVariable condition;
    bool ready = false;
    std::atomic<bool> waiting{false};
    std::atomic<bool> woke{false};
    std::atomic<bool> leave{false};
    std::thread waiter([&] {
        MutexLocker lock(mutex);
        waiting = true;
        while (!ready) {
            condition.wait(mutex);
        }
        woke = true;
        while (!leave) {
            std::this_thread::yield();
        }
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    {
        MutexLocker lock(mutex);
        ready = true;
    }
    condition.notifyAll();
    while (!woke) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(heldElsewhere(mutex));
    leave = true;
    waiter.join();
    EXPECT_FALSE(heldElsewhere(mutex));
}

TEST(ConditionVariable, ATimedWaitTellsATimeoutFromANotification) {
    Mutex mutex;
    ConditionVariable condition;
    {
        MutexLocker lock(mutex);
        EXPECT_FALSE(condition.waitUntil(mutex, std::chrono::steady_clock::now() + 5ms));
        EXPECT_TRUE(heldElsewhere(mutex));
    }
    EXPECT_FALSE(heldElsewhere(mutex));

    bool ready = false;
    bool notified = true;
    MutexLocker lock(mutex);
    std::thread notifier([&] {
        MutexLocker notifierLock(mutex);
        ready = true;
        condition.notifyAll();
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!ready && notified) {
        notified = condition.waitUntil(mutex, deadline);
    }
    EXPECT_TRUE(ready);
    EXPECT_TRUE(notified);
    lock.unlock();
    notifier.join();
}

TEST(MutexLocker, UnlockLetsOthersTakeTheMutexUntilRelock) {
    Mutex mutex;
    MutexLocker lock(mutex);
    EXPECT_TRUE(heldElsewhere(mutex));
    lock.unlock();
    EXPECT_FALSE(heldElsewhere(mutex));
    lock.relock();
    EXPECT_TRUE(heldElsewhere(mutex));
}

// Who holds the mutex follows every way of taking and leaving it, a wait's included:
// assertHeld() in a callback run under the lock passes only for the holder.
TEST(Mutex, KnowsWhetherTheCallerHoldsIt) {
    Mutex mutex;
    ConditionVariable condition;
    EXPECT_FALSE(mutex.isHeldByCaller());
    {
        MutexLocker lock(mutex);
        EXPECT_TRUE(mutex.isHeldByCaller());
        bool heldByOther = true;
        std::thread([&] { heldByOther = mutex.isHeldByCaller(); }).join();
        EXPECT_FALSE(heldByOther);
        lock.unlock();
        EXPECT_FALSE(mutex.isHeldByCaller());
        lock.relock();
        // Another thread takes and leaves the mutex while this one waits.
        bool done = false;
        std::thread other([&] {
            MutexLocker otherLock(mutex);
            done = true;
            condition.notifyAll();
        });
        while (!done) {
            condition.wait(mutex);
        }
        other.join();
        EXPECT_TRUE(mutex.isHeldByCaller());
        const auto underLock = [&] {
            mutex.assertHeld();
            return done;
        };
        EXPECT_TRUE(underLock());
    }
    EXPECT_FALSE(mutex.isHeldByCaller());
    if (mutex.try_lock()) {
        EXPECT_TRUE(mutex.isHeldByCaller());
        mutex.unlock();
    } else {
        ADD_FAILURE() << "the free mutex could not be taken";
    }
}

#ifndef NDEBUG
TEST(MutexDeathTest, AssertHeldStopsACallerWithoutTheMutex) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Mutex mutex;
    EXPECT_DEATH(mutex.assertHeld(), "runs without it");
    MutexLocker lock(mutex);
    EXPECT_DEATH(std::thread([&] { mutex.assertHeld(); }).join(), "runs without it");
}
#endif

} // namespace
