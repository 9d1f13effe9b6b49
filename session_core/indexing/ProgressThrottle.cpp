/*
 * Adds up completed units from many threads in an atomic counter. At most once per interval, the
 * one thread that advances the shared deadline passes the running total on to the Progress.
 * finish() passes the count on without waiting for the interval.
 */
#include "session_core/indexing/ProgressThrottle.h"

namespace Keelstone {

ProgressThrottle::ProgressThrottle(std::shared_ptr<Progress> progress, std::chrono::milliseconds interval)
    : m_progress(std::move(progress))
    , m_interval(interval)
    , m_nextChange(Clock::now().time_since_epoch().count()) {}

void ProgressThrottle::completed(std::int64_t units, const QString& lastItem) {
    const std::int64_t total = m_completed.fetch_add(units, std::memory_order_relaxed) + units;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    Clock::rep due = m_nextChange.load(std::memory_order_relaxed);
    // One thread wins each interval; the others carry on without touching the progress.
    if (now < due || !m_nextChange.compare_exchange_strong(due, now + m_interval.count())) {
        return;
    }
    if (!lastItem.isEmpty()) {
        m_progress->setAdditionalDescription(lastItem);
    }
    m_progress->setCompletedUnitCount(total);
}

void ProgressThrottle::finish(const QString& lastItem) {
    if (!lastItem.isEmpty()) {
        m_progress->setAdditionalDescription(lastItem);
    }
    // finish() reports whatever the interval check held back, so the last count shown is the full
    // total.
    m_progress->setCompletedUnitCount(m_completed.load());
}

} // namespace Keelstone
