#pragma once

#include <chrono>

namespace Tessery {

// The time the live writer's waits and limits are measured by: the steady clock, or a
// test's own, which moves only when told, so that a batch's budget is tested without
// waiting for it.
class LiveClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~LiveClock() = default;
    virtual time_point now() const = 0;

    // The steady clock, for every watcher.
    static const LiveClock& steady();
};

} // namespace Tessery
