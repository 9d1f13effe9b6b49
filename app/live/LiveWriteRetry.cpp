/*
 * Tracks since when storage failures have left files unrecorded, and schedules the catch-ups that
 * record them. noteFailure, on any thread, moves m_failedSince earlier under m_mutex and tells the
 * handler only on the first failure. due(), on the loop, returns that start once a retry is due
 * and marks it recovering. The next due() then clears the failure if nothing failed meanwhile, or
 * doubles the wait. untilRetry() gives the loop its wait in between.
 */
#include "app/live/LiveWriteRetry.h"

#include "app/live/LiveLogger.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"

#include <algorithm>

namespace Tessery {

LiveWriteRetry::LiveWriteRetry(QString folderName, const LiveClock& clock)
    : m_folderName(std::move(folderName))
    , m_clock(clock) {}

bool LiveWriteRetry::failed() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_failedSince.has_value();
}

std::optional<QDateTime> LiveWriteRetry::failedSince() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_failedSince;
}

void LiveWriteRetry::noteFailure(const Platform::Sql::DatabaseError& error, const QDateTime& waitingSince,
                                 const std::optional<QDateTime>& catchUpSince) {
    if (!error.isStorageFailure()) {
        return;
    }
    bool first = false;
    {
        const Platform::MutexLocker lock(m_mutex);
        // Set on every storage failure, so a recovering catch-up during which a write failed again
        // is not taken as having recorded everything.
        m_failedAgain = true;
        // What failed waited since then; a sidecar may be written a little before its
        // event is taken in. A catch-up that failed needs its own start as well.
        QDateTime since = waitingSince.addSecs(-5);
        if (catchUpSince && *catchUpSince < since) {
            since = *catchUpSince;
        }
        first = !m_failedSince;
        // Only an earlier start replaces the stored one, so the range to compare only widens.
        if (first || since < *m_failedSince) {
            m_failedSince = since;
        }
    }
    if (first) {
        liveLogger().error("New files in %s can't be recorded until the document can be written: %s",
                           m_folderName, Platform::describe(error));
        if (m_handler) {
            m_handler(&error);
        }
    }
}

std::optional<std::chrono::milliseconds> LiveWriteRetry::untilRetry() const {
    if (!failed()) {
        return std::nullopt;
    }
    // A zero time point means no retry is scheduled yet, so the loop waits a full interval.
    if (m_nextRetry == Clock::time_point{}) {
        return m_retryInterval;
    }
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_nextRetry - m_clock.now()));
}

std::optional<QDateTime> LiveWriteRetry::due(bool writeWorked) {
    const std::optional<QDateTime> since = failedSince();
    if (!since) {
        return std::nullopt;
    }
    if (m_recovering) {
        m_recovering = false;
        bool recorded = false;
        {
            // Nothing failed since the catch-up was asked for: what failed is recorded.
            const Platform::MutexLocker lock(m_mutex);
            recorded = !m_failedAgain;
            if (recorded) {
                m_failedSince.reset();
            }
        }
        if (recorded) {
            m_retryInterval = interval;
            m_nextRetry = {};
            liveLogger().notice("The files in %s that could not be recorded are recorded now", m_folderName);
            if (m_handler) {
                m_handler(nullptr);
            }
            return std::nullopt;
        }
        // The waits go 2 s, 4 s, 8 s, 16 s, 32 s, then 60 s, since 64 s is capped at longest.
        m_retryInterval = std::min(m_retryInterval * 2, longest);
        m_nextRetry = m_clock.now() + m_retryInterval;
    } else if (m_nextRetry == Clock::time_point{}) {
        m_nextRetry = m_clock.now() + m_retryInterval;
    }
    // A batch that wrote successfully lets the retry go at once: the disk may be usable again.
    if (!writeWorked && m_clock.now() < m_nextRetry) {
        return std::nullopt;
    }
    liveLogger().notice("Trying again to record the files in %s that could not be recorded", m_folderName);
    {
        const Platform::MutexLocker lock(m_mutex);
        // Cleared as the catch-up is asked for, so only failures from now on count against it.
        m_failedAgain = false;
    }
    m_recovering = true;
    return since;
}

} // namespace Tessery
