#pragma once

#include "foundation/file_stream/StreamContext.h"
#include "platform/file_events/FileEventStream.h"

#include <atomic>
#include <memory>

namespace Driftwatch {

// A stream's `context` field: the StreamContext in place now, swapped atomically so
// that a delivery always reads a whole one.
using StreamContextField = std::atomic<std::shared_ptr<StreamContext>>;

// The file-event service's callback for a FileSystemStream, on "FSQueue". `info` is
// the address of the stream's StreamContextField. Each event goes to the event
// callback at once, then the whole batch to the group callback. A delivery whose
// paths are not texts, or that has no `info`, is dropped.
void FileSystemStreamCallback(const Platform::FileEventStream* stream, void* info, std::size_t count,
                              const Platform::FileEventPaths& paths, const Platform::FileEventFlags* flags,
                              const Platform::FileEventId* ids);

} // namespace Driftwatch
