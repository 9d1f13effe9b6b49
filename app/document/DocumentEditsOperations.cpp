/*
 * Forwards each operation a view starts to the worker room that carries it out, only while
 * m_worker still points at a live worker. Operations that return a shared future give back the
 * room's future, or an already-ready one once the worker has gone, so a caller that waits never
 * blocks on a vanished worker. Operations without a result simply do nothing in that case. The
 * report and shot-folder actions check that they run on the main thread before looking at the
 * worker, so a wrong-thread call is caught even after the worker is gone.
 */
#include "app/document/CaptureFileActions.h"
#include "app/document/CaptureFolderMonitor.h"
#include "app/document/DocumentEdits.h"
#include "app/document/DocumentIndexing.h"
#include "app/document/DocumentReports.h"
#include "app/document/FolderExport.h"
#include "app/document/OperationWarnings.h"
#include "app/document/SessionStatus.h"
#include "app/document/ShotFolderActions.h"
#include "app/document/WindowState.h"
#include "app/document/WorkerState.h"

namespace Tessery {

namespace {

// A future that is satisfied before it is returned, standing in for work that will never run.
// Shared, so any number of callers may wait on it or copy it.
std::shared_future<void> ready() {
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

} // namespace

// m_worker is a QPointer, so it tests null as soon as the worker object is destroyed; the room
// pointers are only followed after that test passes.
std::shared_future<void> DocumentEdits::indexCaptureFolder() const {
    return m_worker ? m_rooms.indexing->indexCaptureFolder() : ready();
}

std::shared_future<void> DocumentEdits::indexOutputFolder() const {
    return m_worker ? m_rooms.indexing->indexOutputFolder() : ready();
}

std::shared_future<void> DocumentEdits::scanMetadata() const {
    return m_worker ? m_rooms.indexing->scanMetadata() : ready();
}

std::shared_future<void>
DocumentEdits::scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) const {
    return m_worker ? m_rooms.indexing->scanSelectedMetadata(shots) : ready();
}

std::shared_future<void> DocumentEdits::reassignCaptureFiles(bool leaveWorking, bool reset) const {
    return m_worker ? m_rooms.indexing->reassignCaptureFiles(leaveWorking, reset) : ready();
}

std::shared_future<void> DocumentEdits::deleteAllShots() const {
    return m_worker ? m_rooms.indexing->deleteAllShots() : ready();
}

std::shared_future<void> DocumentEdits::exportCaptureFolders() const {
    return m_worker ? m_rooms.folderExport->exportCaptureFolders() : ready();
}

std::shared_future<void> DocumentEdits::prepareShotlistReport() const {
    // Asserted before the worker test, so a call from another thread fails in both cases.
    Platform::assertMainThread();
    return m_worker ? m_rooms.reports->prepareShotlistReport() : ready();
}

std::shared_future<void> DocumentEdits::prepareCaptureFileReport() const {
    Platform::assertMainThread();
    return m_worker ? m_rooms.reports->prepareCaptureFileReport() : ready();
}

std::shared_future<void> DocumentEdits::submitLogs() const {
    return m_worker ? m_rooms.indexing->submitLogs() : ready();
}

// logFailure is moved into the room: this edits keeps no copy of it.
std::shared_future<void> DocumentEdits::rebuildShotLocationCache(FailureLog logFailure) const {
    return m_worker ? m_rooms.monitor->rebuildShotLocationCache(std::move(logFailure)) : ready();
}

std::shared_future<void>
DocumentEdits::listShotFolders(const QUrl& captureFolder, const std::optional<QString>& testFolderName,
                               QObject* context, std::function<void(const ShotFolderListing&)> done) const {
    // done and context go on to the room unchanged; once the worker has gone neither is ever
    // called or kept, and the ready future is all the caller gets.
    return m_worker
               ? m_rooms.shotFolders->listShotFolders(captureFolder, testFolderName, context, std::move(done))
               : ready();
}

// The shot-folder actions return nothing, so a caller cannot tell whether the action ran or was
// dropped because the worker had gone.
void DocumentEdits::openInFinder(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.shotFolders->openInFinder(shot);
    }
}

void DocumentEdits::openInCaptureOne(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.shotFolders->openInCaptureOne(shot);
    }
}

void DocumentEdits::setCaptureFolder(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.shotFolders->setCaptureFolder(shot);
    }
}

void DocumentEdits::addFavorite(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.shotFolders->addFavorite(shot);
    }
}

void DocumentEdits::removeFavorite(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.shotFolders->removeFavorite(shot);
    }
}

std::shared_future<void> DocumentEdits::revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) const {
    return m_worker ? m_rooms.captureFiles->revealCaptureFilesInFinder(ids) : ready();
}

std::shared_future<void>
DocumentEdits::openFilesInCaptureOne(const std::set<std::int64_t>& ids, QObject* context,
                                     std::function<void(std::exception_ptr)> onFailure) const {
    return m_worker ? m_rooms.captureFiles->openFilesInCaptureOne(ids, context, std::move(onFailure))
                    : ready();
}

std::shared_future<void>
DocumentEdits::scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) const {
    return m_worker ? m_rooms.indexing->scanCaptureFileMetadata(std::move(files)) : ready();
}

// Unlike most actions here, the warning, navigation and output-generation calls carry no
// main-thread assertion.
void DocumentEdits::warnUser(const QString& message, const std::exception_ptr& error) const {
    if (m_worker) {
        m_rooms.warnings->warnUser(message, error);
    }
}

void DocumentEdits::setNavigation(const ContentViewSelection& selection) const {
    if (m_worker) {
        m_rooms.window->setNavigation(selection);
    }
}

// Only raises: this edits offers no call that lowers a request again.
void DocumentEdits::raise(WindowRequest request) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_rooms.window->setRaised(request, true);
    }
}

void DocumentEdits::setForceOutputGeneration(bool value) const {
    if (m_worker) {
        m_rooms.state->setForceOutputGeneration(value);
    }
}

} // namespace Tessery
