#pragma once

#include <cstddef>
#include <functional>

namespace Keelstone {

// The threads a pass over many small files uses: one per core, at least one.
unsigned workerThreadCount();

// Hands out [0, count) in consecutive chunks of `chunkSize` to `threadCount` threads,
// the calling thread being one of them, and returns when every chunk is done. `work`
// gets the thread's number (below `threadCount`, for per-thread state) and the chunk's
// bounds. The first exception stops the handing out and is rethrown once every thread
// has stopped.
void forEachChunk(std::size_t count, std::size_t chunkSize, unsigned threadCount,
                  const std::function<void(unsigned thread, std::size_t begin, std::size_t end)>& work);

} // namespace Keelstone
