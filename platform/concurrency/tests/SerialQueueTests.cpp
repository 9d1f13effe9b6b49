/*
 * Exercises Platform::SerialQueue. Async tasks run in the order given, on a single thread that is
 * not the test's. Sync returns the task's value or rethrows what it threw. A sync made from the
 * queue's own thread runs inline, and a task that throws leaves the queue working.
 */
#include "platform/concurrency/SerialQueue.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using Platform::SerialQueue;

TEST(SerialQueue, RunsTasksInOrderOnOneThread) {
    std::vector<int> order;
    std::set<std::thread::id> threads;
    {
        SerialQueue queue(QStringLiteral("test.order"));
        for (int i = 0; i < 1000; ++i) {
            queue.async([&, i] {
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
            });
        }
    } // destruction drains the queue
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(order[i], i);
    }
    // One thread id across all 1000 tasks shows a single worker, and the next line shows that
    // worker is not the test's thread.
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(SerialQueue, SyncReturnsResultAndRethrows) {
    SerialQueue queue(QStringLiteral("test.sync"));
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent() && SerialQueue::current() == &queue; }));
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
}

TEST(SerialQueue, SyncFromOwnThreadRunsInline) {
    SerialQueue queue(QStringLiteral("test.nested"));
    // The inner sync runs on the queue's own thread, so waiting for the queue would block on
    // itself; running inline gives 7 + 1 = 8.
    const int value = queue.sync([&] { return queue.sync([] { return 7; }) + 1; });
    EXPECT_EQ(value, 8);
}

TEST(SerialQueue, ThrowingTaskDoesNotStopTheQueue) {
    SerialQueue queue(QStringLiteral("test.throw"));
    queue.async([] { throw std::runtime_error("ignored"); });
    // This sync returns only if the worker went on past the exception thrown by the earlier task.
    EXPECT_EQ(queue.sync([] { return 1; }), 1);
}

} // namespace
