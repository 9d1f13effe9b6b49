#include "platform/file_events/FileEventIds.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<FileEventId> lastEventId{0};
}

FileEventId nextFileEventId() {
    return lastEventId.fetch_add(1, std::memory_order_relaxed) + 1;
}

FileEventId currentFileEventId() {
    return lastEventId.load(std::memory_order_relaxed);
}

} // namespace Platform
