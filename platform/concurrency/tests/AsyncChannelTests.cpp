/*
 * Checks AsyncChannel from both ends: a consumer thread draining until close, cancel waking a
 * blocked consumer and dropping queued elements, and a timed next that returns nothing without
 * finishing the channel.
 */
#include "platform/concurrency/AsyncChannel.h"

#include <QString>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Platform::AsyncChannel;
using namespace std::chrono_literals;

TEST(AsyncChannel, ConsumerReceivesEveryElementInOrderAndStopsOnClose) {
    AsyncChannel<int> channel;
    std::vector<int> received;
    std::thread consumer([&] {
        while (auto element = channel.next()) {
            received.push_back(*element);
        }
    });
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(channel.send(i));
    }
    channel.close();
    consumer.join();
    ASSERT_EQ(received.size(), 10000u);
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(received[i], i);
    }
    // After close, send is refused and the drained channel reports finished.
    EXPECT_FALSE(channel.send(1));
    EXPECT_TRUE(channel.isFinished());
}

TEST(AsyncChannel, CancelWakesABlockedConsumerAndDropsQueuedElements) {
    AsyncChannel<int> channel;
    std::thread consumer([&] { EXPECT_EQ(channel.next(), std::nullopt); });
    // The pause lets the consumer usually be blocked in next when cancel comes.
    std::this_thread::sleep_for(20ms);
    channel.cancel();
    consumer.join();
    EXPECT_FALSE(channel.send(1));

    AsyncChannel<int> queued;
    queued.send(1);
    queued.cancel();
    // An element sent before cancel is not delivered.
    EXPECT_EQ(queued.next(), std::nullopt);
}

TEST(AsyncChannel, TimedNextGivesUpWithoutEnding) {
    AsyncChannel<QString> channel;
    EXPECT_EQ(channel.next(5ms), std::nullopt);
    EXPECT_FALSE(channel.isFinished());
    channel.send(QStringLiteral("late"));
    EXPECT_EQ(channel.next(5ms), QStringLiteral("late"));
}

} // namespace
