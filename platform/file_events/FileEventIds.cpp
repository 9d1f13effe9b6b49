#include "platform/file_events/FileEventIds.h"

#include <atomic>

namespace Platform {

namespace {
// Counted by every stream's reader thread, read by any thread that asks.
std::atomic<FileEventId> lastEventId{0};
} // namespace

FileEventId nextFileEventId() {
    return lastEventId.fetch_add(1, std::memory_order_relaxed) + 1;
}

FileEventId currentFileEventId() {
    return lastEventId.load(std::memory_order_relaxed);
}

} // namespace Platform
