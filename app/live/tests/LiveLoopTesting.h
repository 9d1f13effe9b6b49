#pragma once

#include "app/live/LiveLoopRole.h"

namespace Tessery {

// The tests' door to the live loop's role: a test that drives the loop's pieces by hand
// (a batch, the retry's schedule) plays the loop with `const LiveLoopScope loop(LiveLoopTesting::key());`.
// Only tests include it (house.layers).
struct LiveLoopTesting {
    static LiveLoopScope::Key key() { return {}; }
};

} // namespace Tessery
