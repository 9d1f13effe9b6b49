#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/OffMainThread.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/testing/TestEnvironment.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(OffMainThread, TheMainThreadGoesOnWithItsEventsWhileTheWorkRuns) {
    bool workOnMain = true;
    int ticks = 0;
    bool postedRan = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // A task posted before the work, and one posted by the work itself, both run before
    // it returns; the ticks show the loop was not stalled by the 200 ms of work.
    Platform::runOnMain([&] { postedRan = true; });
    std::atomic<bool> postedByWorkRan = false;
    Platform::runOffMainThread([&] {
        workOnMain = Platform::isMainThread();
        Platform::runOnMain([&] { postedByWorkRan = true; });
        std::this_thread::sleep_for(200ms);
    });
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(postedRan);
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(Testing::waitUntil([&] { return postedByWorkRan.load(); }));
}

TEST(OffMainThread, WhatTheWorkThrowsReachesTheCaller) {
    const struct {
        bool quick; // ends before the loop could start
    } cases[] = {{true}, {false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.quick);
        try {
            Platform::runOffMainThread([&] {
                if (!example.quick) {
                    std::this_thread::sleep_for(50ms);
                }
                throw std::runtime_error("The disk is full.");
            });
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "The disk is full.");
        }
    }
}

TEST(OffMainThread, OffTheMainThreadTheWorkRunsOnTheCallersThread) {
    Platform::SerialQueue queue(QStringLiteral("test.offmain"));
    std::atomic<bool> sameThread = false;
    std::atomic<bool> done = false;
    queue.async([&] {
        const auto caller = std::this_thread::get_id();
        Platform::runOffMainThread([&] { sameThread = std::this_thread::get_id() == caller; });
        done = true;
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(sameThread);
}

} // namespace
