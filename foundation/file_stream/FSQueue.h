#pragma once

#include "platform/concurrency/SerialQueue.h"

namespace Driftwatch {

// The one serial queue, labelled "FSQueue", on which every FileSystemStream of the
// process delivers. Made on first use (safe against concurrent first use) and never
// destroyed, since deliveries may still be queued while the process ends.
Platform::SerialQueue& FSQueue();

} // namespace Driftwatch
