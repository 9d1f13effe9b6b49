/*
 * Turns one raw delivery into FSEvents. The flags and identifiers are read from parallel arrays of
 * `count` entries, and each event is passed on as it is built before the whole group goes out.
 */
#include "foundation/file_stream/FileSystemStreamCallback.h"

#include <QUrl>

namespace Driftwatch {

void FileSystemStreamCallback(const Platform::FileEventStream*, void* info, std::size_t count,
                              const Platform::FileEventPaths& paths, const Platform::FileEventFlags* flags,
                              const Platform::FileEventId* ids) {
    const auto* texts = std::get_if<QStringList>(&paths);
    // Fewer path texts than `count` drops the delivery rather than reading past the list.
    if (!texts || std::size_t(texts->size()) < count) {
        return;
    }
    if (!info) {
        return;
    }
    // Held for the whole delivery, whatever the stream does meanwhile.
    const std::shared_ptr<StreamContext> context = static_cast<StreamContextField*>(info)->load();
    if (!context) {
        return;
    }
    // Copied once, so every event in this delivery reaches the same callback even if it is
    // replaced meanwhile.
    const StreamContext::EventCallback eventCallback = context->eventCallback();
    EventGroup group;
    group.events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FSEvent event{QUrl::fromLocalFile(texts->at(qsizetype(i))), StreamEventFlag(flags[i]), ids[i]};
        if (eventCallback) {
            eventCallback(event);
        }
        group.events.push_back(std::move(event));
    }
    // The group is passed even when it holds no events.
    if (const StreamContext::GroupCallback groupCallback = context->groupCallback()) {
        groupCallback(group);
    }
}

} // namespace Driftwatch
