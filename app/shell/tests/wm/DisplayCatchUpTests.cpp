// On the X server: what waits for the server to catch up (a window's next piece, its
// activation) is called back once the server has handled what came before, while the
// main thread goes on turning its loop instead of waiting for the server's answer.
#include "app/shell/DisplayCatchUp.h"
#include "app/shell/tests/ShellFixture.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <xcb/xcb.h>

namespace {

using ShellTesting::waitUntil;

// Another client holding the X server: until it lets go, the server handles no request
// of any other client. It lets go on its own after ten seconds, so that a main thread
// that waits for the server fails the test instead of hanging it.
class ServerGrab {
public:
    ServerGrab()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        xcb_grab_server(m_connection);
        // Answered once the grab is in force.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_limit = std::jthread([this](const std::stop_token& stop) {
            std::mutex mutex;
            std::unique_lock lock(mutex);
            std::condition_variable_any().wait_for(lock, stop, std::chrono::seconds(10),
                                                   [] { return false; });
            release();
        });
    }
    ~ServerGrab() {
        m_limit = {};
        xcb_disconnect(m_connection);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

    void release() {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* const m_connection;
    std::jthread m_limit;
};

// Turns of the main thread's loop, counted by a timer that fires in each.
class LoopTurns {
public:
    LoopTurns() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
        m_timer.start(1);
    }
    // Waits for `count` more turns: false when the loop was held.
    bool waitFor(int count) {
        const int until = m_turns + count;
        return waitUntil([&] { return m_turns >= until; }, 10000);
    }

private:
    QTimer m_timer;
    int m_turns = 0;
};

TEST(DisplayCatchUp, answersOnceTheServerHasCaughtUpWhileTheLoopTurns) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    LoopTurns turns;
    ServerGrab grab;
    bool caughtUp = false;
    QObject context;
    Tessery::afterDisplayCaughtUp(&context, [&] { caughtUp = true; });
    EXPECT_TRUE(turns.waitFor(20)) << "the main thread waited for the held server";
    EXPECT_FALSE(caughtUp) << "answered before the server handled what came before";
    grab.release();
    EXPECT_TRUE(waitUntil([&] { return caughtUp; }, 10000));
}

TEST(DisplayCatchUp, oneWhoseContextHasGoneIsNeverCalledAndLeavesTheNextToBeAnswered) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    LoopTurns turns;
    bool gone = false;
    {
        ServerGrab grab;
        auto context = std::make_unique<QObject>();
        Tessery::afterDisplayCaughtUp(context.get(), [&] { gone = true; });
        ASSERT_TRUE(turns.waitFor(5));
        context.reset();
    }
    bool next = false;
    QObject context;
    Tessery::afterDisplayCaughtUp(&context, [&] { next = true; });
    EXPECT_TRUE(waitUntil([&] { return next; }, 10000));
    EXPECT_TRUE(turns.waitFor(5));
    EXPECT_FALSE(gone);
}

} // namespace
