#include "app/document/worker/CaptureFolderWatch.h"

#include "app/document/OwedCatchUps.h"
#include "app/document/worker/LiveBacklog.h"
#include "app/live/CatchUpRequest.h"
#include "app/live/LiveClock.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MutexLocker.h"

#include <QThread>
#include <utility>

namespace Tessery {

CaptureFolderWatch::CaptureFolderWatch(LiveBacklog& backlog, const LiveClock& clock)
    : m_backlog(backlog)
    , m_clock(clock) {}

CaptureFolderWatch::~CaptureFolderWatch() {
    letGo();
}

void CaptureFolderWatch::letGo() {
    // Taken out under the lock its loop reads it with until the coordinator has stopped;
    // destroyed outside it, as stopping waits for that loop.
    std::shared_ptr<StorageCoordinator> coordinator;
    {
        const Platform::MutexLocker lock(m_mutex);
        coordinator = std::move(m_coordinator);
    }
    if (coordinator) {
        coordinator->discardPending();
    }
    coordinator.reset();
}

std::shared_ptr<StorageCoordinator> CaptureFolderWatch::coordinator() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_coordinator;
}

void CaptureFolderWatch::replace(std::shared_ptr<StorageCoordinator> coordinator) {
    {
        const Platform::MutexLocker lock(m_mutex);
        // The replaced one goes outside the lock: its event loop reports to the rooms
        // until it has ended.
        std::swap(m_coordinator, coordinator);
        // What a replaced watcher had still to do is the new one's to tell.
        m_backlog.follow(m_coordinator.get());
    }
    announceCoordinatorChanged();
}

bool CaptureFolderWatch::readIfCurrent(const StorageCoordinator* watcher,
                                       const std::function<void(const StorageCoordinator&)>& read) const {
    const Platform::MutexLocker lock(m_mutex);
    if (watcher == nullptr || m_coordinator.get() != watcher) {
        return false;
    }
    read(*watcher);
    return true;
}

void CaptureFolderWatch::stop() {
    if (const std::shared_ptr<StorageCoordinator> current = coordinator()) {
        current->discardPending();
    }
    replace(nullptr);
}

void CaptureFolderWatch::announceCoordinatorChanged() {
    if (QThread::currentThread() == thread()) {
        emit coordinatorChanged();
        return;
    }
    // Dropped when the watch has gone by then.
    QMetaObject::invokeMethod(
        this, [this] { emit coordinatorChanged(); }, Qt::QueuedConnection);
}

QDateTime CaptureFolderWatch::owedCatchUpSince() const {
    return OwedCatchUps::owedBy(coordinator().get(), m_clock.currentDateTime());
}

void CaptureFolderWatch::holdForClosing() {
    const std::shared_ptr<StorageCoordinator> current = coordinator();
    if (!current || m_heldForClosing) {
        return;
    }
    m_heldForClosing = true;
    current->oweCatchUp(CatchUpRequest{OwedCatchUps::owedBy(current.get(), m_clock.currentDateTime()),
                                       CatchUpRequest::Cause::watchResumed});
    current->discardPending();
    current->waitUntilStopped();
}

bool CaptureFolderWatch::releaseFromClosing() {
    return std::exchange(m_heldForClosing, false);
}

} // namespace Tessery
