/*
 * Keeps a watcher's pending counts and turns each change into a queued report. noteReceived and
 * noteGone move the event count and, through noteWaitingFiles, a tally of events per RAW file
 * whose number of keys is the waiting-file figure. setCatchingUp and setCatchUp move the catch-up
 * side. Each change calls post(), which queues files() and the catch-up sign under m_reportMutex.
 * deliver() drains that queue outside the lock, one thread at a time, in the order the reports
 * were posted.
 */
#include "app/live/LivePendingCount.h"

#include "platform/concurrency/MutexLocker.h"

#include <optional>

namespace Tessery {

LivePendingCount::LivePendingCount(const LiveClock& clock)
    : m_clock(clock)
    , m_waitingSinceMs(m_clock.currentDateTime().toMSecsSinceEpoch()) {}

QDateTime LivePendingCount::waitingSince() const {
    return QDateTime::fromMSecsSinceEpoch(m_waitingSinceMs, Qt::UTC);
}

void LivePendingCount::noteReceived(const std::vector<LiveWork>& events) {
    // The wait restarts only when nothing was pending, so waitingSince() stays at a backlog's
    // first event rather than moving with each later one.
    if (m_pending == 0) {
        m_waitingSinceMs = m_clock.currentDateTime().toMSecsSinceEpoch();
    }
    noteWaitingFiles(events, 1);
    m_pending += static_cast<int>(events.size());
    post();
    deliver();
}

void LivePendingCount::noteRefused(const std::vector<LiveWork>& events) {
    noteGone(events);
}

void LivePendingCount::noteWritten(const std::vector<LiveWork>& events) {
    noteGone(events);
}

void LivePendingCount::noteGone(const std::vector<LiveWork>& events) {
    noteWaitingFiles(events, -1);
    m_pending -= static_cast<int>(events.size());
    post();
    deliver();
}

void LivePendingCount::noteWaitingFiles(const std::vector<LiveWork>& events, int change) {
    const Platform::MutexLocker lock(m_waitingMutex);
    for (const LiveWork& event : events) {
        const std::optional<QString>& key = event.plan.waitingFileKey;
        if (!key) {
            continue;
        }
        // operator[] inserts zero for a new key: a RAW and its XMP received make 2, and the file
        // counts once until both are gone.
        int& outstanding = m_waitingFiles[*key];
        outstanding += change;
        // Removed at zero or below, so a key taken off more often than added leaves no negative
        // entry behind.
        if (outstanding <= 0) {
            m_waitingFiles.remove(*key);
        }
    }
    m_waitingFileCount = static_cast<int>(m_waitingFiles.size());
}

void LivePendingCount::dropEvents() {
    {
        const Platform::MutexLocker lock(m_waitingMutex);
        m_waitingFiles.clear();
        m_waitingFileCount = 0;
    }
    m_pending = 0;
    post();
    deliver();
}

void LivePendingCount::setCatchingUp(bool catchingUp) {
    m_catchingUp = catchingUp;
    post();
}

void LivePendingCount::setCatchUp(int files, bool catchingUp) {
    // Set after every turn of the loop: told only when it changed.
    const bool filesChanged = m_catchUpPending.exchange(files) != files;
    // Both exchanges run before the test, so the sign is stored even when the file count already
    // differed.
    const bool signChanged = m_catchingUp.exchange(catchingUp) != catchingUp;
    if (filesChanged || signChanged) {
        post();
    }
}

void LivePendingCount::post() {
    if (!m_handler || m_silenced) {
        return;
    }
    // Read under the lock the reports are queued by: the last report holds the last counts.
    const Platform::MutexLocker lock(m_reportMutex);
    m_reports.push_back({files(), m_catchingUp});
}

void LivePendingCount::deliver() {
    std::optional<Report> next;
    {
        const Platform::MutexLocker lock(m_reportMutex);
        // A second caller returns here. Its report is told by the delivering thread, which checks
        // the queue under this lock before clearing the flag.
        if (m_delivering || m_reports.empty()) {
            return;
        }
        m_delivering = true;
    }
    for (;;) {
        {
            const Platform::MutexLocker lock(m_reportMutex);
            if (m_reports.empty()) {
                m_delivering = false;
                return;
            }
            next = m_reports.front();
            m_reports.pop_front();
        }
        // Checked per report, so reports queued before silence() are dropped rather than told.
        if (!m_silenced) {
            m_handler(next->files, next->catchingUp);
        }
    }
}

} // namespace Tessery
