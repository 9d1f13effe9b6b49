#include "app/document/DocumentEdits.h"
#include "app/document/SessionStatus.h"
#include "app/document/SessionWorker.h"

namespace Tessery {

namespace {

std::shared_future<void> ready() {
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

} // namespace

DocumentEdits::DocumentEdits(Platform::Sql::DatabaseQueue& database, SessionWorker& worker,
                             std::shared_ptr<const SessionStatus> status)
    : m_database(&database)
    , m_worker(&worker)
    , m_status(std::move(status)) {}

std::shared_future<void> DocumentEdits::indexCaptureFolder() const {
    return m_worker ? m_worker->indexCaptureFolder() : ready();
}

std::shared_future<void> DocumentEdits::indexOutputFolder() const {
    return m_worker ? m_worker->indexOutputFolder() : ready();
}

std::shared_future<void> DocumentEdits::scanMetadata() const {
    return m_worker ? m_worker->scanMetadata() : ready();
}

std::shared_future<void>
DocumentEdits::scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) const {
    return m_worker ? m_worker->scanSelectedMetadata(shots) : ready();
}

std::shared_future<void> DocumentEdits::reassignCaptureFiles(bool leaveWorking, bool reset) const {
    return m_worker ? m_worker->reassignCaptureFiles(leaveWorking, reset) : ready();
}

std::shared_future<void> DocumentEdits::deleteAllShots() const {
    return m_worker ? m_worker->deleteAllShots() : ready();
}

std::shared_future<void> DocumentEdits::exportCaptureFolders() const {
    return m_worker ? m_worker->exportCaptureFolders() : ready();
}

std::shared_future<void> DocumentEdits::prepareShotlistReport() const {
    Platform::assertMainThread();
    return m_worker ? m_worker->prepareShotlistReport() : ready();
}

std::shared_future<void> DocumentEdits::prepareCaptureFileReport() const {
    Platform::assertMainThread();
    return m_worker ? m_worker->prepareCaptureFileReport() : ready();
}

std::shared_future<void> DocumentEdits::submitLogs() const {
    return m_worker ? m_worker->submitLogs() : ready();
}

std::shared_future<void> DocumentEdits::rebuildShotLocationCache(FailureLog logFailure) const {
    return m_worker ? m_worker->rebuildShotLocationCache(std::move(logFailure)) : ready();
}

std::shared_future<void>
DocumentEdits::listShotFolders(const QUrl& captureFolder, const std::optional<QString>& testFolderName,
                               QObject* context, std::function<void(const ShotFolderListing&)> done) const {
    return m_worker ? m_worker->listShotFolders(captureFolder, testFolderName, context, std::move(done))
                    : ready();
}

void DocumentEdits::openInFinder(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->openInFinder(shot);
    }
}

void DocumentEdits::openInCaptureOne(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->openInCaptureOne(shot);
    }
}

void DocumentEdits::setCaptureFolder(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setCaptureFolder(shot);
    }
}

void DocumentEdits::addFavorite(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->addFavorite(shot);
    }
}

void DocumentEdits::removeFavorite(const Keelstone::Shot& shot) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->removeFavorite(shot);
    }
}

std::shared_future<void> DocumentEdits::revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) const {
    return m_worker ? m_worker->revealCaptureFilesInFinder(ids) : ready();
}

std::shared_future<void>
DocumentEdits::openFilesInCaptureOne(const std::set<std::int64_t>& ids, QObject* context,
                                     std::function<void(std::exception_ptr)> onFailure) const {
    return m_worker ? m_worker->openFilesInCaptureOne(ids, context, std::move(onFailure)) : ready();
}

std::shared_future<void>
DocumentEdits::scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) const {
    return m_worker ? m_worker->scanCaptureFileMetadata(std::move(files)) : ready();
}

void DocumentEdits::warnUser(const QString& message, const std::exception_ptr& error) const {
    if (m_worker) {
        m_worker->warnUser(message, error);
    }
}

void DocumentEdits::setNavigation(const ContentViewSelection& selection) const {
    if (m_worker) {
        m_worker->setNavigation(selection);
    }
}

void DocumentEdits::setShowSettings(bool value) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setShowSettings(value);
    }
}

void DocumentEdits::setPresentFileImporter(bool value) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setPresentFileImporter(value);
    }
}

void DocumentEdits::setPresentShotImporter(bool value) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setPresentShotImporter(value);
    }
}

void DocumentEdits::setPresentWizard(bool value) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setPresentWizard(value);
    }
}

void DocumentEdits::setRunIndexing(bool value) const {
    Platform::assertMainThread();
    if (m_worker) {
        m_worker->setRunIndexing(value);
    }
}

void DocumentEdits::setForceOutputGeneration(bool value) const {
    if (m_worker) {
        m_worker->setForceOutputGeneration(value);
    }
}

} // namespace Tessery
