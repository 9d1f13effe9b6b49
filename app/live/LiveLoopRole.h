#pragma once

#include "platform/concurrency/ThreadRole.h"

namespace Tessery {

// The thread of a watcher's event loop (see LiveEventLoop), held for the loop's whole
// run: the retry's schedule, the catch-up's run, the folder's presence and the batches
// are the loop's alone. A batch the loop hands to the document's queue plays it there
// while the loop waits (see LiveBatchWriter::write()); a test that calls a watcher's
// writes directly plays it with a ThreadRoleScope.
inline const Platform::ThreadRole liveLoop{"live loop"};

} // namespace Tessery
