// What the capture folder's watch owes the document across a save, a close and the next
// open (see OwedCatchUps).
#include "app/document/CaptureFolderMonitor.h"
#include "app/document/OwedCatchUps.h"
#include "app/live/LiveClock.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MutexLocker.h"

#include <QFileInfo>

namespace Tessery {

// Stores the owed time under the mutex before raising the flag, so a rebuild that sees
// `m_catchUpOnFirstLocation` set also finds the time to compare.
void CaptureFolderMonitor::noteOpenedFromFile(std::optional<QDateTime> owedSince) {
    {
        const Platform::MutexLocker lock(m_owedCatchUpsMutex);
        m_owedWhenOpened = std::move(owedSince);
    }
    m_catchUpOnFirstLocation = true;
}

CatchUpRequest CaptureFolderMonitor::openingCatchUp(const QUrl& location) {
    const QFileInfo saved(location.toLocalFile());
    // The file's modification time is the default start. If the file is not found, `since` stays
    // empty and the owed time is ignored too.
    std::optional<QDateTime> since = saved.exists() ? std::optional(saved.lastModified()) : std::nullopt;
    {
        const Platform::MutexLocker lock(m_owedCatchUpsMutex);
        // Only an earlier owed time wins. With the file saved at 10:00 and 09:40 owed, the
        // catch-up starts at 09:40; with 10:20 owed, it starts at 10:00.
        if (since && m_owedWhenOpened && *m_owedWhenOpened < *since) {
            since = m_owedWhenOpened;
        }
    }
    return CatchUpRequest{std::move(since), m_openedByRevert ? CatchUpRequest::Cause::reverting
                                                             : CatchUpRequest::Cause::opening};
}

QDateTime CaptureFolderMonitor::owedCatchUpSince() const {
    return OwedCatchUps::owedBy(captureFolderCoordinator().get(), liveClock().currentDateTime());
}

void CaptureFolderMonitor::holdForClosing() {
    const std::shared_ptr<StorageCoordinator> coordinator = captureFolderCoordinator();
    // Without a watcher there is nothing to hold, and a second call owes nothing more.
    if (!coordinator || m_heldForClosing) {
        return;
    }
    m_heldForClosing = true;
    // The catch-up is owed before the pending events are discarded, so what they held is read
    // again on resume.
    coordinator->oweCatchUp(
        CatchUpRequest{OwedCatchUps::owedBy(coordinator.get(), liveClock().currentDateTime()),
                       CatchUpRequest::Cause::watchResumed});
    coordinator->discardPending();
    coordinator->waitUntilStopped();
}

void CaptureFolderMonitor::resumeAfterClosing() {
    // Resumes only after a hold, and clears the flag so a later hold works again.
    if (!std::exchange(m_heldForClosing, false)) {
        return;
    }
    // The held watcher goes on as the one replaced, owing what it did not write.
    rebuildShotLocationCache();
}

} // namespace Tessery
