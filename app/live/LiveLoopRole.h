#pragma once

#include "platform/concurrency/ThreadRole.h"

namespace Tessery {

// The thread of a watcher's event loop (see LiveEventLoop), held for the loop's whole
// run: the retry's schedule and the catch-up's turns are the loop's alone.
inline const Platform::ThreadRole liveLoop{"live loop"};

} // namespace Tessery
