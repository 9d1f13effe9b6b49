/*
 * Builds and tears down the engine of one open document. Both constructors open a database queue,
 * either on a fresh empty working copy or on an opened file, and prepare() then makes the rooms
 * over that queue, readies the database and reads the document's identifier. Setters store their
 * value and announce only a change, always on the worker's thread, through announce(). Warnings
 * and questions for the window are posted to the main thread through onMain(). Teardown is
 * ordered: tasks are stopped and awaited, then the watcher goes, then the queue, and the working
 * copy goes last by member order.
 */
#include "app/document/worker/SessionWorker.h"

#include "app/document/DocumentObserver.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "app/document/WorkingCopy.h"
#include "app/document/worker/OnMainWhile.h"
#include "app/document/worker/WorkerLog.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/ErrorWords.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/OutputFolderIndexer.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <sqlite3.h>
#include <utility>

namespace Tessery {

const Platform::Logger& SessionWorker::logger() {
    return workerLog();
}

// The new document's working copy is named after a freshly made UUID. prepare() gets no document
// folder, because there is no user file yet.
SessionWorker::SessionWorker(bool enableLiveFolders, DocumentEnvironment environment)
    : m_workingCopy(WorkingCopy::makeEmpty(ShotlistFile::canonicalText(QUuid::createUuid()),
                                           QStringLiteral("shotlist")))
    , m_enableLiveFolders(enableLiveFolders)
    , m_captureOne(std::make_unique<CaptureOne::CaptureOne>())
    , m_environment(std::move(environment))
    , m_tasks(std::make_unique<WorkerTasks>()) {
    // The queue is made in the body rather than the initializer list. m_environment is declared
    // after m_dbQueue, so only here is it initialized for configuration() to read.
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
    // Only SQLite's not-a-database and corrupt codes become an unreadable-shotlist error. Every
    // other database error is rethrown unchanged.
    try {
        m_dbQueue = std::make_unique<Platform::Sql::DatabaseQueue>(url.toLocalFile(), configuration());
    } catch (const Platform::Sql::DatabaseError& error) {
        if (error.resultCode() == SQLITE_NOTADB || error.resultCode() == SQLITE_CORRUPT) {
            throw ShotlistDocumentError::unreadable(url.toLocalFile(), error.message());
        }
        throw;
    }
    prepare(documentFolder);
    // This must follow prepare(), which is where m_uuid is read from the settings.
    m_monitor->shotLocations().noteOpenedFromFile(m_uuid);
}

// Holds raw pointers to the worker and to each room's face in a fixed order, so the worker must
// outlive it. Only valid after prepare() has made the rooms.
DocumentEdits::DocumentEdits(Platform::Sql::DatabaseQueue& database, SessionWorker& worker,
                             std::shared_ptr<const SessionStatus> status)
    : m_database(&database)
    , m_rooms{&worker.shotlist().face(),
              &worker.indexing().face(),
              &worker.reports().face(),
              &worker.folderExport().face(),
              &worker.shotFolders().face(),
              &worker.captureFiles().face(),
              &worker.monitor().shotLocations().face(),
              &worker.window().face(),
              &worker.warnings()}
    , m_worker(&worker)
    , m_status(std::move(status)) {}

// Each object needs its own call, because moveToThread moves only the object and its QObject
// children.
void SessionWorker::moveWithStatusToThread(QThread* thread) {
    moveToThread(thread);
    m_window->moveToThread(thread);
    m_operationProgress->moveToThread(thread);
    m_monitor->moveToThread(thread);
    m_indexing->moveToThread(thread);
    m_reports->moveToThread(thread);
    m_status->moveToThread(thread);
}

// Members would otherwise be destroyed in reverse declaration order while tasks still run. So
// tasks are stopped and awaited first, before any room they use goes.
SessionWorker::~SessionWorker() {
    // Running operations stop at their next file rather than finishing the folder.
    m_tasks->requestStop();
    m_tasks->waitForAll();
    // The shot-count observation reads through m_dbQueue, so it is cancelled before the queue is
    // reset.
    m_shotlistCountsObservation.cancel();
    // The watcher goes before the queue it writes to.
    m_monitor.reset();
    // The connection closes before the working copy under it goes.
    m_dbQueue.reset();
}

// Lives beside the destructor: both end the worker's tasks.
void SessionWorker::stopLiveWork() {
    // Unlike the destructor, this does not wait for tasks, and the queue and rooms stay alive.
    logger().notice("Stopping the document's work: its last window has closed");
    m_tasks->requestStop();
    m_shotlistCountsObservation.cancel();
    // Whatever the user decided about saving is decided: the events not yet written
    // would go into the working copy only.
    m_monitor->watch().stop();
}

// The worker is captured as a QPointer. A notice that reaches the main thread after the worker is
// destroyed is then dropped instead of emitted on a dangling object.
Platform::Sql::Configuration SessionWorker::configuration() {
    // Every commit of this database that changes the file announces documentEdited. The
    // notice goes through the main thread's queue, where a save first takes the notices
    // of the commits before it.
    Platform::Sql::Configuration configuration = Keelstone::SessionRepository::configuration(
        false, [worker = QPointer<SessionWorker>(this)](Platform::Sql::Database& db) {
            // Runs as each connection is set up, adding one DocumentObserver to that connection.
            db.addTransactionObserver(std::make_shared<DocumentObserver>([worker] {
                Platform::runOnMain([worker] {
                    if (worker) {
                        emit worker->documentEdited();
                    }
                });
            }));
        });
    // Three read connections sit beside the single writer.
    configuration.readerCount = readerCount;
    configuration.vfs = m_environment.vfs;
    return configuration;
}

// Order matters: indexing takes the monitor's news and counted folder, and status takes its
// backlog, so the monitor comes before both. The repository is readied only once every room
// exists.
void SessionWorker::prepare(const std::optional<QUrl>& documentFolder) {
    m_shotlist = std::make_unique<ShotlistEdits>(*m_dbQueue, *m_tasks, *this, *m_window);
    m_monitor = std::make_unique<CaptureFolderMonitor>(*m_dbQueue, m_environment, *m_tasks, *this, *this);
    m_indexing = std::make_unique<DocumentIndexing>(
        *m_dbQueue, *m_tasks, *this, *m_window, *m_operationProgress, m_monitor->news(),
        m_monitor->shotLocations().countedFolder(), *m_environment.clock, *this);
    m_reports =
        std::make_unique<DocumentReports>(*m_dbQueue, *m_tasks, *this, *m_window, *m_operationProgress);
    m_folderExport = std::make_unique<FolderExport>(*m_dbQueue, *m_tasks, *this, *this);
    m_shotFolders = std::make_unique<ShotFolderActions>(*m_dbQueue, *m_tasks, *this, *m_captureOne, *this);
    m_captureFiles = std::make_unique<CaptureFileActions>(*m_dbQueue, *m_tasks, *m_captureOne, *this);
    m_status = std::make_shared<SessionStatus>(*this, *this, *m_window, m_monitor->backlog());
    Keelstone::SessionRepository(*m_dbQueue, documentFolder).prepare();
    // Read after the repository's prepare(), so it comes from the readied settings; fetchOrDefault
    // gives a value even when no settings row is stored.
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

std::optional<QUrl> SessionWorker::databaseURL() const {
    const Platform::MutexLocker lock(m_databaseURLMutex);
    return m_databaseURL;
}

// The lock is released before announce(). A directly emitted signal whose slot calls databaseURL()
// would otherwise try to lock the same mutex again.
void SessionWorker::setDatabaseURL(std::optional<QUrl> url) {
    {
        const Platform::MutexLocker lock(m_databaseURLMutex);
        // An unchanged URL, including nullopt to nullopt, returns without announcing.
        if (url == m_databaseURL) {
            return;
        }
        m_databaseURL = std::move(url);
    }
    announce(&SessionWorker::databaseURLChanged);
}

// On the worker's own thread the signal is emitted synchronously. From elsewhere, the worker is
// the context object of the queued call.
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
    // exchange returns the old value. Storing true over false announces; storing true over true
    // stores and announces nothing.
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

// The static forms compute from a given URL, so a caller can use a URL it already holds without
// taking the mutex again.
std::optional<QUrl> SessionWorker::baseURL(const std::optional<QUrl>& databaseURL) {
    return Keelstone::documentBaseURL(databaseURL);
}

std::optional<QString> SessionWorker::documentName(const std::optional<QUrl>& databaseURL) {
    return Keelstone::documentName(databaseURL);
}

std::shared_future<void> SessionWorker::startTask(std::function<void()> body) {
    return m_tasks->start(std::move(body));
}

void SessionWorker::tellWindow(const QString& message, const QString& reason, Telling telling) {
    // Arguments are captured by value because the body runs later, on the main thread.
    onMain([message, reason, telling](SessionWorker& worker) {
        emit worker.operationWarning(message, reason, telling);
    });
}

void SessionWorker::warnUser(const QString& message, const QString& reason) {
    tellWindow(message, reason, Telling::report);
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

// The exception is rethrown only to test its type; a cancelled operation yields nullopt, so
// callers tell nothing. For any other error, a reason "Disk full" and a suggestion "Free space"
// give "Disk full\n\nFree space". If either part is empty, the two are joined with no separator,
// so only the non-empty one shows.
std::optional<QString> SessionWorker::reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Keelstone::OperationCancelled&) {
        return std::nullopt;
    } catch (...) {
    }
    // What to do stands in its own paragraph, below what went wrong.
    const Platform::ErrorWords words = Platform::wordsOf(error);
    return words.suggestion.isEmpty() || words.reason.isEmpty()
               ? words.reason + words.suggestion
               : words.reason + QStringLiteral("\n\n") + words.suggestion;
}

void SessionWorker::warnUser(const QString& message, const std::exception_ptr& error) {
    // A cancelled operation's error yields no reason, so no warning is sent.
    if (const std::optional<QString> reason = reasonOf(error)) {
        tellWindow(message, *reason, Telling::report);
    }
}

void SessionWorker::warnUserAsked(const QString& message, const std::exception_ptr& error) {
    // As with warnUser, a cancelled operation is silently skipped, even though asked warnings are
    // otherwise told every time.
    if (const std::optional<QString> reason = reasonOf(error)) {
        warnUserAsked(message, *reason);
    }
}

void SessionWorker::warnUserAsked(const QString& message, const QString& reason) {
    tellWindow(message, reason, Telling::request);
}

void SessionWorker::askToCount(const QString& text, const QString& informativeText,
                               const CatchUpConsent& consent) {
    onMain([text, informativeText, consent](SessionWorker& worker) {
        emit worker.catchUpQuestion(text, informativeText, consent);
    });
}

std::shared_future<void> SessionWorker::countCaptureFolder(const CatchUpConsent& consent) {
    // The consent is copied into the task, so it outlives the caller's reference.
    return startTask([this, consent] { m_monitor->news().countAtTheUsersWord(consent); });
}

// Work is handed to onMainWhile with the worker, which posts it to the main thread only while the
// worker lives.
void SessionWorker::onMain(std::function<void(SessionWorker&)> body) {
    onMainWhile(*this, std::move(body));
}

} // namespace Tessery
