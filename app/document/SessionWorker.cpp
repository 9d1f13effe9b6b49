#include "app/document/SessionWorker.h"

#include "app/document/DocumentObserver.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "app/document/WorkerLog.h"
#include "app/document/WorkingCopy.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <sqlite3.h>
#include <utility>

namespace Tessery {

const Platform::Logger& SessionWorker::logger() {
    return workerLog();
}

SessionWorker::SessionWorker(bool enableLiveFolders, DocumentEnvironment environment)
    : m_workingCopy(WorkingCopy::makeEmpty(ShotlistFile::canonicalText(QUuid::createUuid()),
                                           QStringLiteral("shotlist")))
    , m_enableLiveFolders(enableLiveFolders)
    , m_captureOne(std::make_unique<CaptureOne::CaptureOne>())
    , m_environment(std::move(environment))
    , m_tasks(std::make_unique<WorkerTasks>()) {
    m_dbQueue = std::make_unique<Platform::Sql::DatabaseQueue>(m_workingCopy->path(), configuration());
    prepare(std::nullopt);
}

SessionWorker::SessionWorker(const QUrl& url, bool enableLiveFolders, std::optional<QUrl> documentFolder,
                             std::shared_ptr<const WorkingCopy> workingCopy, DocumentEnvironment environment)
    : m_workingCopy(std::move(workingCopy))
    , m_enableLiveFolders(enableLiveFolders)
    , m_captureOne(std::make_unique<CaptureOne::CaptureOne>())
    , m_environment(std::move(environment))
    , m_tasks(std::make_unique<WorkerTasks>()) {
    try {
        m_dbQueue = std::make_unique<Platform::Sql::DatabaseQueue>(url.toLocalFile(), configuration());
    } catch (const Platform::Sql::DatabaseError& error) {
        if (error.resultCode() == SQLITE_NOTADB || error.resultCode() == SQLITE_CORRUPT) {
            throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
        }
        throw;
    }
    prepare(documentFolder);
    m_catchUpOnFirstLocation = true;
}

DocumentEdits::DocumentEdits(Platform::Sql::DatabaseQueue& database, SessionWorker& worker,
                             std::shared_ptr<const SessionStatus> status)
    : m_database(&database)
    , m_rooms{&worker.shotlist(), &worker.window(), &worker, &worker}
    , m_worker(&worker)
    , m_status(std::move(status)) {}

void SessionWorker::moveWithStatusToThread(QThread* thread) {
    moveToThread(thread);
    m_window->moveToThread(thread);
    m_operationProgress->moveToThread(thread);
    m_status->moveToThread(thread);
}

SessionWorker::~SessionWorker() {
    // Running operations stop at their next file rather than finishing the folder.
    m_tasks->requestStop();
    m_tasks->waitForAll();
    m_shotlistCountsObservation.cancel();
    // Taken out under the lock its loop reads it with until the coordinator has stopped;
    // destroyed outside it, as stopping waits for that loop.
    std::shared_ptr<StorageCoordinator> coordinator;
    {
        const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
        coordinator = std::move(m_captureFolderCoordinator);
    }
    // The events not yet written would go into a copy that goes with the worker.
    if (coordinator) {
        coordinator->discardPending();
    }
    coordinator.reset();
    // The connection closes before the working copy under it goes.
    m_dbQueue.reset();
}

// Lives beside the destructor: both end the worker's tasks.
void SessionWorker::stopLiveWork() {
    logger().notice("Stopping the document's work: its last window has closed");
    m_tasks->requestStop();
    m_shotlistCountsObservation.cancel();
    // Whatever the user decided about saving is decided: the events not yet written
    // would go into the working copy only.
    if (const std::shared_ptr<StorageCoordinator> coordinator = captureFolderCoordinator()) {
        coordinator->discardPending();
    }
    setCaptureFolderCoordinator(nullptr);
}

Platform::Sql::Configuration SessionWorker::configuration() {
    // Every commit of this database that changes the file announces documentEdited. The
    // notice goes through the main thread's queue, where a save first takes the notices
    // of the commits before it.
    Platform::Sql::Configuration configuration = Keelstone::SessionRepository::configuration(
        false, [worker = QPointer<SessionWorker>(this)](Platform::Sql::Database& db) {
            db.addTransactionObserver(std::make_shared<DocumentObserver>([worker] {
                Platform::runOnMain([worker] {
                    if (worker) {
                        emit worker->documentEdited();
                    }
                });
            }));
        });
    configuration.readerCount = readerCount;
    configuration.vfs = m_environment.vfs;
    return configuration;
}

void SessionWorker::prepare(const std::optional<QUrl>& documentFolder) {
    // The window's state announces through the worker too, where the shell listens.
    connect(m_window.get(), &WindowState::navigationChanged, this, &SessionWorker::navigationChanged);
    connect(m_operationProgress.get(), &OperationProgress::progressChanged, this,
            &SessionWorker::progressChanged);
    connect(m_window.get(), &WindowState::workingChanged, this, &SessionWorker::workingChanged);
    connect(m_window.get(), &WindowState::showSettingsChanged, this, &SessionWorker::showSettingsChanged);
    connect(m_window.get(), &WindowState::presentFileImporterChanged, this,
            &SessionWorker::presentFileImporterChanged);
    connect(m_window.get(), &WindowState::presentShotImporterChanged, this,
            &SessionWorker::presentShotImporterChanged);
    connect(m_window.get(), &WindowState::presentReportExporterChanged, this,
            &SessionWorker::presentReportExporterChanged);
    connect(m_window.get(), &WindowState::presentWizardChanged, this, &SessionWorker::presentWizardChanged);
    connect(m_window.get(), &WindowState::runIndexingChanged, this, &SessionWorker::runIndexingChanged);
    m_shotlist = std::make_unique<ShotlistEdits>(*m_dbQueue, *m_tasks, *this, *m_window);
    Keelstone::SessionRepository(*m_dbQueue, documentFolder).prepare();
    m_uuid = m_dbQueue->read([](Platform::Sql::Database& db) {
        return Keelstone::DocumentSettings::fetchOrDefault(db).documentID;
    });
    logger().debug("Made worker for document %{public}s", ShotlistFile::canonicalText(m_uuid));
}

void SessionWorker::setMetadataScanned(bool value) {
    storeFlag(m_metadataScanned, value, &SessionWorker::metadataScannedChanged);
}
void SessionWorker::setEnableLiveFolders(bool value) {
    storeFlag(m_enableLiveFolders, value, &SessionWorker::enableLiveFoldersChanged);
}
void SessionWorker::setForceOutputGeneration(bool value) {
    storeFlag(m_forceOutputGeneration, value, &SessionWorker::forceOutputGenerationChanged);
}

std::shared_ptr<StorageCoordinator> SessionWorker::captureFolderCoordinator() const {
    const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
    return m_captureFolderCoordinator;
}

void SessionWorker::setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator) {
    {
        const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
        // The replaced one goes outside the lock: its event loop reports to this worker
        // until it has ended.
        std::swap(m_captureFolderCoordinator, coordinator);
        // What a replaced watcher had still to do is the new one's to tell. Read under
        // the lock: a report of the new one cannot come in between and be overwritten.
        const StorageCoordinator* current = m_captureFolderCoordinator.get();
        storeLiveBacklog({current ? current->pendingFiles() : 0, current && current->catchingUp()});
    }
    announce(&SessionWorker::captureFolderCoordinatorChanged);
}

void SessionWorker::notePendingLiveEvents(const StorageCoordinator* coordinator, int count, bool catchingUp) {
    const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
    // A replaced watcher drains its queue unseen: the count is the current one's.
    if (coordinator != m_captureFolderCoordinator.get()) {
        return;
    }
    storeLiveBacklog({count, catchingUp});
}

void SessionWorker::storeLiveBacklog(LiveBacklog report) {
    const bool turned = m_liveBacklog.catchingUp != report.catchingUp;
    const bool found = report.catchingUp && report.pending > m_liveBacklog.pending;
    m_liveBacklog = report;
    // The start and end of a catch-up and the files it found are each announced, in
    // order, even within one turn of the event loop; a figure that only grew is one.
    if (turned) {
        m_liveBacklogMilestones.push_back({report, false});
    } else if (found) {
        if (!m_liveBacklogMilestones.empty() && m_liveBacklogMilestones.back().found &&
            m_liveBacklogMilestones.back().report.pending <= report.pending) {
            m_liveBacklogMilestones.back().report = report;
        } else {
            m_liveBacklogMilestones.push_back({report, true});
        }
    }
    if (std::exchange(m_liveBacklogPosted, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            Platform::assertMainThread();
            announceLiveBacklog();
        },
        Qt::QueuedConnection);
}

void SessionWorker::announceLiveBacklog() {
    // The milestones and the latest report are taken together, so nothing announced
    // later is older than what was announced before it.
    std::vector<LiveBacklogMilestone> milestones;
    LiveBacklog latest;
    {
        const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
        m_liveBacklogPosted = false;
        milestones = std::exchange(m_liveBacklogMilestones, {});
        latest = m_liveBacklog;
    }
    for (const LiveBacklogMilestone& milestone : milestones) {
        announceLiveBacklog(milestone.report);
    }
    announceLiveBacklog(latest);
}

void SessionWorker::announceLiveBacklog(LiveBacklog report) {
    // Both are stored before either is announced: an observer reads the pair.
    const bool pendingChanged = std::exchange(m_announcedPendingLiveEvents, report.pending) != report.pending;
    const bool catchingUpTurned =
        std::exchange(m_announcedCatchingUp, report.catchingUp) != report.catchingUp;
    if (pendingChanged) {
        emit pendingLiveEventsChanged(report.pending);
    }
    if (catchingUpTurned) {
        emit catchingUpChanged(report.catchingUp);
    }
}

void SessionWorker::setShotlistReport(std::shared_ptr<ReportBox> report) {
    std::shared_ptr<ReportBox> previous = std::exchange(m_shotlistReport, std::move(report));
    announce(&SessionWorker::shotlistReportChanged);
    if (previous) {
        // A report of every capture file takes a while to free: not on the main thread.
        startTask([previous = std::move(previous)]() mutable { previous.reset(); });
    }
}

std::optional<QUrl> SessionWorker::databaseURL() const {
    const Platform::MutexLocker lock(m_databaseURLMutex);
    return m_databaseURL;
}

void SessionWorker::setDatabaseURL(std::optional<QUrl> url) {
    {
        const Platform::MutexLocker lock(m_databaseURLMutex);
        if (url == m_databaseURL) {
            return;
        }
        m_databaseURL = std::move(url);
    }
    announce(&SessionWorker::databaseURLChanged);
}

void SessionWorker::announce(void (SessionWorker::*signal)()) {
    if (QThread::currentThread() == thread()) {
        emit(this->*signal)();
        return;
    }
    // Dropped when the worker has gone by then.
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

void SessionWorker::storeFlag(std::atomic<bool>& field, bool value, void (SessionWorker::*signal)()) {
    if (field.exchange(value) != value) {
        announce(signal);
    }
}

std::optional<QUrl> SessionWorker::baseURL() const {
    return baseURL(databaseURL());
}

std::optional<QString> SessionWorker::documentName() const {
    return documentName(databaseURL());
}

std::optional<QUrl> SessionWorker::baseURL(const std::optional<QUrl>& databaseURL) {
    if (!databaseURL) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QFileInfo(databaseURL->toLocalFile()).absolutePath());
}

std::optional<QString> SessionWorker::documentName(const std::optional<QUrl>& databaseURL) {
    if (!databaseURL) {
        return std::nullopt;
    }
    return QFileInfo(databaseURL->toLocalFile()).completeBaseName();
}

std::shared_future<void> SessionWorker::startTask(std::function<void()> body) {
    return m_tasks->start(std::move(body));
}

void SessionWorker::warnUser(const QString& message, const QString& reason) {
    onMain([message, reason](SessionWorker& worker) { emit worker.operationWarning(message, reason); });
}

void SessionWorker::warnUserOnce(const QString& message, const QString& reason) {
    {
        const Platform::MutexLocker lock(m_toldOnceMutex);
        if (m_toldOnce.contains(message)) {
            return;
        }
        m_toldOnce << message;
    }
    warnUser(message, reason);
}

void SessionWorker::warningPassed(const QString& message) {
    onMain([message](SessionWorker& worker) { emit worker.operationWarningWithdrawn(message); });
}

void SessionWorker::warnUserResolved(const QString& message, const QString& resolution,
                                     const QString& reason) {
    onMain([message, resolution, reason](SessionWorker& worker) {
        emit worker.operationWarningResolved(message, resolution, reason);
    });
}

void SessionWorker::warnUser(const QString& message, const std::exception_ptr& error) {
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const Keelstone::OperationCancelled&) {
        return;
    } catch (const Platform::Error& failure) {
        // What to do stands in its own paragraph, below what went wrong.
        QStringList parts{failure.description(), failure.failureReason()};
        parts.removeAll(QString());
        reason = parts.join(u' ');
        if (!failure.recoverySuggestion().isEmpty()) {
            reason += (reason.isEmpty() ? QString() : QStringLiteral("\n\n")) + failure.recoverySuggestion();
        }
    } catch (...) {
        reason = Platform::describe(error);
    }
    warnUser(message, reason);
}

void SessionWorker::onMain(std::function<void(SessionWorker&)> body) {
    Platform::runOnMain([worker = QPointer<SessionWorker>(this), body = std::move(body)] {
        if (worker) {
            body(*worker);
        }
    });
}

void SessionWorker::endWorkingOnMain() {
    onMain([](SessionWorker& worker) {
        Platform::assertMainThread();
        worker.endWorking();
    });
}

} // namespace Tessery
