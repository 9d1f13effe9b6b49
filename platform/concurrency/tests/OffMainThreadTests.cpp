#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/OffMainThread.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/WorkProgress.h"
#include "platform/testing/TestEnvironment.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(OffMainThread, TheMainThreadGoesOnWithItsEventsWhileTheWorkRuns) {
    bool workOnMain = true;
    std::atomic<int> ticks = 0;
    bool postedRan = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // A task posted before the work, and one posted by the work itself, both run before
    // it returns. The work waits for the timer to tick ten times: it only can if the loop
    // goes on meanwhile, however slowly a loaded machine runs it.
    Platform::runOnMain([&] { postedRan = true; });
    std::atomic<bool> postedByWorkRan = false;
    bool ticksSeenByWork = false;
    Platform::runOffMainThread([&] {
        workOnMain = Platform::isMainThread();
        Platform::runOnMain([&] { postedByWorkRan = true; });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (ticks < 10 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ticksSeenByWork = ticks >= 10;
    });
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(postedRan);
    EXPECT_TRUE(ticksSeenByWork);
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
                    // Ends once the main thread's loop has turned meanwhile.
                    const auto turned = std::make_shared<std::atomic<bool>>(false);
                    Platform::runOnMain([turned] { *turned = true; });
                    const auto deadline = std::chrono::steady_clock::now() + 30s;
                    while (!*turned && std::chrono::steady_clock::now() < deadline) {
                        std::this_thread::sleep_for(1ms);
                    }
                }
                throw std::runtime_error("The disk is full.");
            });
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "The disk is full.");
        }
    }
}

// What stops the caller's work stops the work it runs off the main thread, and nothing
// else the main thread runs meanwhile.
TEST(OffMainThread, TheWorkRunsUnderTheCallersStopToken) {
    std::stop_source owner;
    const Platform::StopTokenScope scope(owner.get_token());
    bool stoppable = false;
    bool stopped = false;
    // What the main thread's loop runs meanwhile is not the caller's work.
    std::atomic<bool> ranOnMain = false;
    bool stoppableOnMain = true;
    Platform::runOffMainThread([&] {
        stoppable = Platform::currentStopToken().stop_possible();
        Platform::runOnMain([&] {
            stoppableOnMain = Platform::currentStopToken().stop_possible();
            ranOnMain = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!ranOnMain && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        owner.request_stop();
        stopped = Platform::currentStopToken().stop_requested();
    });
    EXPECT_TRUE(stoppable);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(stoppableOnMain);
}

// The work reports to the caller's progress; what the main thread's loop runs meanwhile
// reports to none.
TEST(OffMainThread, TheWorkReportsToTheCallersProgress) {
    const auto progress = std::make_shared<Platform::WorkProgress>();
    const Platform::WorkProgressScope scope(progress);
    std::shared_ptr<Platform::WorkProgress> reportedOff;
    std::atomic<bool> ranOnMain = false;
    bool reportedOnMain = true;
    Platform::runOffMainThread([&] {
        reportedOff = Platform::currentWorkProgress();
        Platform::currentWorkProgress()->set(0.25);
        Platform::runOnMain([&] {
            reportedOnMain = Platform::currentWorkProgress() != nullptr;
            ranOnMain = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!ranOnMain && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_EQ(reportedOff, progress);
    EXPECT_EQ(progress->fraction(), 0.25);
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(reportedOnMain);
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
