#include "app/document/SessionWorker.h"

#include "app/document/DocumentObserver.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "app/document/WorkingCopy.h"
#include "platform/log/Logger.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QPointer>
#include <sqlite3.h>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SessionWorker"));
    return instance;
}

// Stores the value and announces it only when it changed.
template <typename Signal>
void store(SessionWorker* worker, std::atomic<bool>& field, bool value, Signal signal) {
    if (field.exchange(value) != value) {
        emit(worker->*signal)();
    }
}

} // namespace

SessionWorker::SessionWorker(bool enableLiveFolders)
    : m_enableLiveFolders(enableLiveFolders)
    , m_captureOne(std::make_unique<CaptureOne::CaptureOne>())
    , m_progress(Keelstone::Progress::make()) {
    m_dbQueue = Platform::Sql::DatabaseQueue::inMemory(configuration());
    prepare(std::nullopt);
}

SessionWorker::SessionWorker(const QUrl& url, bool enableLiveFolders, std::optional<QUrl> documentFolder,
                             std::shared_ptr<const WorkingCopy> workingCopy)
    : m_workingCopy(std::move(workingCopy))
    , m_enableLiveFolders(enableLiveFolders)
    , m_captureOne(std::make_unique<CaptureOne::CaptureOne>())
    , m_progress(Keelstone::Progress::make()) {
    try {
        m_dbQueue = std::make_unique<Platform::Sql::DatabaseQueue>(url.toLocalFile(), configuration());
    } catch (const Platform::Sql::DatabaseError& error) {
        if (error.resultCode() == SQLITE_NOTADB || error.resultCode() == SQLITE_CORRUPT) {
            throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
        }
        throw;
    }
    m_dbQueue->read([](Platform::Sql::Database& db) { ShotlistFile::verify(db); });
    prepare(documentFolder);
}

SessionWorker::~SessionWorker() {
    m_shotlistCountsObservation.cancel();
    // The connection closes before the working copy under it goes.
    m_dbQueue.reset();
}

Platform::Sql::Configuration SessionWorker::configuration() {
    // Every commit of this database marks this worker's document edited.
    return Keelstone::SessionRepository::configuration(
        false, [worker = QPointer<SessionWorker>(this)](Platform::Sql::Database& db) {
            DocumentObserver::shared().observe(db, worker);
        });
}

void SessionWorker::prepare(const std::optional<QUrl>& documentFolder) {
    Keelstone::SessionRepository(*m_dbQueue, documentFolder).prepare();
    m_uuid = m_dbQueue->read([](Platform::Sql::Database& db) {
        return Keelstone::DocumentSettings::fetchOrDefault(db).documentID;
    });
    logger().debug("Made worker for document %{public}s", ShotlistFile::canonicalText(m_uuid));
}

void SessionWorker::setMetadataScanned(bool value) {
    store(this, m_metadataScanned, value, &SessionWorker::metadataScannedChanged);
}
void SessionWorker::setEnableLiveFolders(bool value) {
    store(this, m_enableLiveFolders, value, &SessionWorker::enableLiveFoldersChanged);
}
void SessionWorker::setForceOutputGeneration(bool value) {
    store(this, m_forceOutputGeneration, value, &SessionWorker::forceOutputGenerationChanged);
}
void SessionWorker::setWorking(bool value) {
    store(this, m_working, value, &SessionWorker::workingChanged);
}
void SessionWorker::setShowSettings(bool value) {
    store(this, m_showSettings, value, &SessionWorker::showSettingsChanged);
}
void SessionWorker::setPresentFileImporter(bool value) {
    store(this, m_presentFileImporter, value, &SessionWorker::presentFileImporterChanged);
}
void SessionWorker::setPresentShotImporter(bool value) {
    store(this, m_presentShotImporter, value, &SessionWorker::presentShotImporterChanged);
}
void SessionWorker::setPresentReportExporter(bool value) {
    store(this, m_presentReportExporter, value, &SessionWorker::presentReportExporterChanged);
}
void SessionWorker::setPresentWizard(bool value) {
    store(this, m_presentWizard, value, &SessionWorker::presentWizardChanged);
}
void SessionWorker::setRunIndexing(bool value) {
    store(this, m_runIndexing, value, &SessionWorker::runIndexingChanged);
}

void SessionWorker::setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator) {
    m_captureFolderCoordinator = std::move(coordinator);
    emit captureFolderCoordinatorChanged();
}

void SessionWorker::setShotlistReport(std::shared_ptr<ReportBox> report) {
    m_shotlistReport = std::move(report);
    emit shotlistReportChanged();
}

void SessionWorker::setNavigation(const ContentViewSelection& selection) {
    if (m_navigation == selection) {
        return;
    }
    m_navigation = selection;
    emit navigationChanged();
}

std::shared_ptr<Keelstone::Progress> SessionWorker::progress() const {
    return m_progress.load();
}

void SessionWorker::setProgress(std::shared_ptr<Keelstone::Progress> progress) {
    if (m_progress.exchange(progress) != progress) {
        emit progressChanged();
    }
}

} // namespace Tessery
