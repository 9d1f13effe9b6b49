#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

namespace BenchSupport {

// Runs the main thread's event loop until `finished` holds: what is posted, or a wait
// of at most 5 ms for it (a loop that polled instead would take a core from the work it
// times). Returns the longest turn, in milliseconds.
inline double runUntil(const std::function<bool()>& finished) {
    using Clock = std::chrono::steady_clock;
    QTimer wakeUp;
    wakeUp.start(std::chrono::milliseconds(5));
    double longest = 0;
    auto last = Clock::now();
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    return longest;
}

// Runs the event loop until `condition` holds, as runUntil; false once `limit` has passed
// without it.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::minutes limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    bool held = true;
    runUntil([&] {
        if (condition()) {
            return true;
        }
        held = std::chrono::steady_clock::now() <= end;
        return !held;
    });
    return held;
}

// Runs the event loop for `duration`: the last deliveries and what they let go of come
// to rest. Returns the longest turn.
inline double settle(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    return runUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

} // namespace BenchSupport
