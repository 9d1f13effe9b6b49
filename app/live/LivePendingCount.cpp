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

void LivePendingCount::noteArriving() {
    if (m_pending == 0) {
        m_waitingSinceMs = QDateTime::currentMSecsSinceEpoch();
    }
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

void LivePendingCount::noteEvents(int change) {
    m_pending += change;
    report();
}

void LivePendingCount::dropEvents() {
    {
        const Platform::MutexLocker lock(m_waitingMutex);
        m_waitingFiles.clear();
        m_waitingFileCount = 0;
    }
    m_pending = 0;
    noteEvents(0);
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
