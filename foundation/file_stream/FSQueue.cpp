#include "foundation/file_stream/FSQueue.h"

namespace Driftwatch {

namespace {

// Holds the queue without ever running its destructor.
union ImmortalQueue {
    ImmortalQueue()
        : queue(QStringLiteral("FSQueue")) {}
    ~ImmortalQueue() {}
    Platform::SerialQueue queue;
};

} // namespace

Platform::SerialQueue& FSQueue() {
    static ImmortalQueue holder;
    return holder.queue;
}

} // namespace Driftwatch
