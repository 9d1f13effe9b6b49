#include "app/live/LivePendingCount.h"

#include "platform/concurrency/MutexLocker.h"

#include <optional>

namespace Tessery {

LivePendingCount::LivePendingCount(LiveEventScope scope)
    : m_scope(std::move(scope))
    , m_waitingSinceMs(QDateTime::currentMSecsSinceEpoch()) {}

QDateTime LivePendingCount::waitingSince() const {
    return QDateTime::fromMSecsSinceEpoch(m_waitingSinceMs, Qt::UTC);
}

void LivePendingCount::noteReceived(const std::vector<Driftwatch::FSEvent>& events) {
    if (m_pending == 0) {
        m_waitingSinceMs = QDateTime::currentMSecsSinceEpoch();
    }
    noteWaitingFiles(events, 1);
    m_pending += static_cast<int>(events.size());
    report();
}

void LivePendingCount::noteRefused(const std::vector<Driftwatch::FSEvent>& events) {
    noteGone(events);
}

void LivePendingCount::noteWritten(const std::vector<Driftwatch::FSEvent>& events) {
    noteGone(events);
}

void LivePendingCount::noteGone(const std::vector<Driftwatch::FSEvent>& events) {
    noteWaitingFiles(events, -1);
    m_pending -= static_cast<int>(events.size());
    report();
}

void LivePendingCount::noteWaitingFiles(const std::vector<Driftwatch::FSEvent>& events, int change) {
    const Platform::MutexLocker lock(m_waitingMutex);
    for (const Driftwatch::FSEvent& event : events) {
        const std::optional<QString> key = LiveEventPlan::of(event, m_scope).waitingFileKey;
        if (!key) {
            continue;
        }
        int& outstanding = m_waitingFiles[*key];
        outstanding += change;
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
    report();
}

void LivePendingCount::setCatchingUp(bool catchingUp) {
    m_catchingUp = catchingUp;
    report();
}

void LivePendingCount::setCatchUp(int files, bool catchingUp) {
    // Set after every turn of the loop: told only when it changed.
    const bool filesChanged = m_catchUpPending.exchange(files) != files;
    const bool signChanged = m_catchingUp.exchange(catchingUp) != catchingUp;
    if (filesChanged || signChanged) {
        report();
    }
}

void LivePendingCount::report() {
    if (!m_handler || m_silenced) {
        return;
    }
    // Read and told under one lock: the last report holds the last counts.
    const Platform::MutexLocker lock(m_reportMutex);
    m_handler(files(), m_catchingUp);
}

} // namespace Tessery
