#pragma once

#include "session_core/indexing/Progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Keelstone {

// Counts the completed units of a pass from any number of threads and passes the count
// on to its Progress at most once per interval, so a pass over many small files does
// not post a change per file. finish() passes on the final count and last item.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::shared_ptr<Progress> progress,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(50));

    // Adds `units`; when the interval has passed since the last change, the progress
    // takes the count and, when given, the name of the item last done.
    void completed(std::int64_t units, const QString& lastItem = {});
    void finish(const QString& lastItem = {});

private:
    using Clock = std::chrono::steady_clock;

    std::shared_ptr<Progress> m_progress;
    Clock::duration m_interval;
    // Both changed by every counting thread; the one that moves m_nextChange on passes
    // the count on.
    std::atomic<std::int64_t> m_completed{0};
    std::atomic<Clock::rep> m_nextChange;
};

} // namespace Keelstone
