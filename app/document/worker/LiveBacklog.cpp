#include "app/document/worker/LiveBacklog.h"

#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"

#include <utility>

namespace Tessery {

void LiveBacklog::follow(const StorageCoordinator* watcher) {
    const Platform::MutexLocker lock(m_mutex);
    m_watcher = watcher;
    // Read under the lock: a report of the new watcher cannot come in between and be
    // overwritten.
    store({watcher != nullptr ? watcher->pendingFiles() : 0, watcher != nullptr && watcher->catchingUp()});
}

void LiveBacklog::note(const StorageCoordinator* watcher, int pending, bool catchingUp) {
    const Platform::MutexLocker lock(m_mutex);
    if (watcher != m_watcher) {
        return;
    }
    store({pending, catchingUp});
}

void LiveBacklog::store(Report report) {
    const bool turned = m_latest.catchingUp != report.catchingUp;
    const bool found = report.catchingUp && report.pending > m_latest.pending;
    m_latest = report;
    // The start and end of a catch-up and the files it found are each announced, in
    // order, even within one turn of the event loop; a figure that only grew is one.
    if (turned) {
        m_milestones.push_back({report, false});
    } else if (found) {
        if (!m_milestones.empty() && m_milestones.back().found &&
            m_milestones.back().report.pending <= report.pending) {
            m_milestones.back().report = report;
        } else {
            m_milestones.push_back({report, true});
        }
    }
    if (std::exchange(m_posted, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            Platform::assertMainThread();
            announce();
        },
        Qt::QueuedConnection);
}

void LiveBacklog::announce() {
    // The milestones and the latest report are taken together, so nothing announced
    // later is older than what was announced before it.
    std::vector<Milestone> milestones;
    Report latest;
    {
        const Platform::MutexLocker lock(m_mutex);
        m_posted = false;
        milestones = std::exchange(m_milestones, {});
        latest = m_latest;
    }
    for (const Milestone& milestone : milestones) {
        announce(milestone.report);
    }
    announce(latest);
}

void LiveBacklog::announce(Report report) {
    // Both are stored before either is announced: an observer reads the pair.
    const bool pendingChanged = std::exchange(m_announced.pending, report.pending) != report.pending;
    const bool catchingUpTurned =
        std::exchange(m_announced.catchingUp, report.catchingUp) != report.catchingUp;
    if (pendingChanged) {
        emit pendingLiveEventsChanged(report.pending);
    }
    if (catchingUpTurned) {
        emit catchingUpChanged(report.catchingUp);
    }
}

} // namespace Tessery
