/*
 * Splits the index range [0, count) into fixed-size chunks that the calling thread and a set of
 * helper jthreads claim one at a time from a shared atomic counter. The first exception thrown by
 * `work` raises a shared flag so that no thread claims another chunk, and it is rethrown after
 * every helper has joined. workerThreadCount gives the usual thread count for the pass.
 */
#include "session_core/indexing/ParallelChunks.h"

#include "platform/concurrency/MutexLocker.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace Keelstone {

unsigned workerThreadCount() {
    // hardware_concurrency returns 0 when the core count is unknown, so the max keeps the result
    // at one or more.
    return std::max(1U, std::thread::hardware_concurrency());
}

void forEachChunk(std::size_t count, std::size_t chunkSize, unsigned threadCount,
                  const std::function<void(unsigned thread, std::size_t begin, std::size_t end)>& work) {
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    // Ceiling division: a count of 10 with chunkSize 4 gives 3 chunks, [0,4), [4,8) and [8,10). A
    // count of 0 gives no chunks.
    const std::size_t chunks = (count + chunkSize - 1) / chunkSize;
    // Never more threads than chunks, and always at least one, so threads - 1 below cannot wrap.
    // For example, 3 chunks with threadCount 8 starts only 3 threads.
    const auto threads = static_cast<unsigned>(std::clamp<std::size_t>(chunks, 1, std::max(threadCount, 1U)));
    // Taken and raised by every helper thread.
    std::atomic<std::size_t> nextChunk{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    Platform::Mutex errorMutex;
    const auto run = [&](unsigned thread) {
        try {
            // The flag is read before each claim. A chunk already running on another thread still
            // finishes after a failure.
            while (!failed.load(std::memory_order_relaxed)) {
                const std::size_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
                if (chunk >= chunks) {
                    return;
                }
                const std::size_t begin = chunk * chunkSize;
                // The last chunk is cut short at count.
                work(thread, begin, std::min(count, begin + chunkSize));
            }
        } catch (...) {
            // The lock keeps two failing threads from writing firstError at the same time. Only
            // the first exception is kept.
            const Platform::MutexLocker lock(errorMutex);
            if (!firstError) {
                firstError = std::current_exception();
            }
            failed = true;
        }
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned thread = 1; thread < threads; ++thread) {
        helpers.emplace_back(run, thread);
    }
    // The caller works as thread 0, which is why threadCount - 1 helpers are started.
    run(0);
    // Destroying each jthread joins it, so firstError is read only after every thread that could
    // write it has stopped.
    helpers.clear(); // joins
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

} // namespace Keelstone
