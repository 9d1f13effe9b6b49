#include "platform/concurrency/FreedMemory.h"

#include "platform/concurrency/SerialQueue.h"

#include <atomic>
#include <malloc.h>

namespace Platform {

void returnFreedMemory() {
    static std::atomic<bool> waiting{false};
    static SerialQueue queue(QStringLiteral("FreedMemory"));
    if (waiting.exchange(true)) {
        return;
    }
    queue.async([] {
        waiting = false;
        ::malloc_trim(0);
    });
}

} // namespace Platform
