#include "platform/concurrency/FreedMemory.h"

#include "platform/concurrency/SerialQueue.h"

#include <atomic>
#include <malloc.h>

namespace Platform {

namespace {

// Raised by the thread that asks for a trim, lowered by the queue as the trim starts:
// one trim waits at a time.
std::atomic<bool> waiting{false};

SerialQueue& freeingQueue() {
    static SerialQueue queue(QStringLiteral("FreedMemory"));
    return queue;
}

} // namespace

void returnFreedMemory() {
    if (waiting.exchange(true)) {
        return;
    }
    freeingQueue().async([] {
        waiting = false;
        ::malloc_trim(0);
    });
}

void keepAllocatorThresholdsFixed() {
    // glibc's own starting values; setting them turns their raising off.
    constexpr int threshold = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, threshold);
    ::mallopt(M_TRIM_THRESHOLD, threshold);
}

void releaseAndReturnFreedMemory(std::shared_ptr<const void> held) {
    freeingQueue().async([held = std::move(held)]() mutable {
        held.reset();
        waiting = false;
        ::malloc_trim(0);
    });
}

} // namespace Platform
