#pragma once

#include "app/data/queries/ObservedDocument.h"
#include "app/data/reports/ReportBox.h"
#include "app/document/CaptureFolderMonitor.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentEdits.h"
#include "app/document/DocumentEnvironment.h"
#include "app/document/DocumentOperations.h"
#include "app/document/IndexConsent.h"
#include "app/document/OperationProgress.h"
#include "app/document/OperationWarnings.h"
#include "app/document/SessionStatus.h"
#include "app/document/ShotlistEdits.h"
#include "app/document/WindowState.h"
#include "app/document/WorkerSide.h"
#include "app/document/WorkerTasks.h"
#include "app/live/CatchUpRequest.h"
#include "app/live/StorageCoordinator.h"
#include "capture_one/capture_one/CaptureOne.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/Progress.h"
#include "session_core/indexing/ShotFolders.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace Platform {
class Logger;
}

namespace Tessery {

class StorageCoordinator;
class WorkingCopy;

// The engine of one open document: its database queue, its Capture One object, the
// capture-folder watcher, the progress of the running operation and the flags of the
// document window. Each observed property announces a change with its signal, and
// only a write that changes the value announces. Made on the main thread; every signal
// is emitted on the main thread, also for a value that a task or the document's queue
// wrote.
class SessionWorker : public QObject, public OperationWarnings, public WorkerState {
    Q_OBJECT

public:
    // The worker of a new document, on a new, empty working copy of its own (a file in
    // the user's private temporary folder). Throws the error of making the file or of
    // opening or migrating the database.
    explicit SessionWorker(bool enableLiveFolders, DocumentEnvironment environment = {});
    // The worker of an opened document, on the working copy at `url`. The file must
    // be a shotlist (ShotlistDocumentError otherwise). `documentFolder` is the folder
    // of the user's file: old documents that kept plain folder paths keep their folders
    // relative to it. `workingCopy` stays alive as long as the worker does.
    SessionWorker(const QUrl& url, bool enableLiveFolders, std::optional<QUrl> documentFolder = std::nullopt,
                  std::shared_ptr<const WorkingCopy> workingCopy = {}, DocumentEnvironment environment = {});
    ~SessionWorker() override;

    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // Hands a worker made off main to `thread`, with the status it shares with the views,
    // which is no child of it and would otherwise stay behind. On the thread that made it.
    void moveWithStatusToThread(QThread* thread);

    // The document's database: one writer on its queue, and read connections beside it
    // for observations and snapshots.
    Platform::Sql::DatabaseQueue& dbQueue() const { return *m_dbQueue; }
    // What the document's views hold of it: observations, and the named edits (with the
    // read-only status they follow, status()).
    ObservedDocument queries() const { return *m_dbQueue; }
    DocumentEdits edits() { return DocumentEdits(*m_dbQueue, *this, m_status); }
    const SessionStatus& status() const { return *m_status; }
    // The shotlist's edits, and the state of the document's window.
    ShotlistEdits& shotlist() const { return *m_shotlist; }
    WindowState& window() const { return *m_window; }
    // Read connections each document keeps beside its writer.
    static constexpr int readerCount = 3;
    // The identifier read from the settings when the worker was made; the key of the
    // document's shot counts.
    const QUuid& uuid() const { return m_uuid; }
    // The user's document file as the window last reported it (never the working copy).
    // Any thread: a task that needs it takes it when it is started.
    std::optional<QUrl> databaseURL() const override EXCLUDES(m_databaseURLMutex);
    // Stores the location of the user's document file as the window reports it and
    // announces a new one. Main thread.
    void setDatabaseURL(std::optional<QUrl> url) EXCLUDES(m_databaseURLMutex);
    CaptureOne::CaptureOne& captureOne() const { return *m_captureOne; }

    // Any thread: a task writes it and reads the next two.
    bool metadataScanned() const override { return m_metadataScanned; }
    void setMetadataScanned(bool value) override;
    bool enableLiveFolders() const override { return m_enableLiveFolders; }
    void setEnableLiveFolders(bool value);
    bool forceOutputGeneration() const override { return m_forceOutputGeneration; }
    void setForceOutputGeneration(bool value) override;
    // The window's flags (see WindowState), forwarded for the shell.
    bool working() const { return m_window->working(); }
    bool showSettings() const { return m_window->showSettings(); }
    void setShowSettings(bool value) REQUIRES(Platform::mainThread) { m_window->setShowSettings(value); }
    bool presentFileImporter() const { return m_window->presentFileImporter(); }
    void setPresentFileImporter(bool value) REQUIRES(Platform::mainThread) {
        m_window->setPresentFileImporter(value);
    }
    bool presentShotImporter() const { return m_window->presentShotImporter(); }
    void setPresentShotImporter(bool value) REQUIRES(Platform::mainThread) {
        m_window->setPresentShotImporter(value);
    }
    bool presentReportExporter() const { return m_window->presentReportExporter(); }
    void setPresentReportExporter(bool value) REQUIRES(Platform::mainThread) {
        m_window->setPresentReportExporter(value);
    }
    bool presentWizard() const { return m_window->presentWizard(); }
    void setPresentWizard(bool value) REQUIRES(Platform::mainThread) { m_window->setPresentWizard(value); }
    bool runIndexing() const { return m_window->runIndexing(); }
    void setRunIndexing(bool value) REQUIRES(Platform::mainThread) { m_window->setRunIndexing(value); }

    // The watch of the capture folder (see CaptureFolderMonitor), forwarded for the shell.
    CaptureFolderMonitor& monitor() const { return *m_monitor; }
    std::shared_ptr<StorageCoordinator> captureFolderCoordinator() const {
        return m_monitor->captureFolderCoordinator();
    }
    // What the worker and its watchers measure time by, watch through and keep the
    // database on (see DocumentEnvironment). Any thread.
    const DocumentEnvironment& environment() const { return m_environment; }
    const LiveClock& liveClock() const { return *m_environment.clock; }
    void setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator) {
        m_monitor->setCaptureFolderCoordinator(std::move(coordinator));
    }
    int pendingLiveEvents() const { return m_monitor->pendingLiveEvents(); }
    bool catchingUp() const { return m_monitor->catchingUp(); }
    void notePendingLiveEvents(const StorageCoordinator* coordinator, int count, bool catchingUp) {
        m_monitor->notePendingLiveEvents(coordinator, count, catchingUp);
    }
    void noteWriteFailure(const StorageCoordinator* coordinator, const Platform::Sql::DatabaseError* error) {
        m_monitor->noteWriteFailure(coordinator, error);
    }
    void noteCaptureFolderPresence(const StorageCoordinator* coordinator, bool present) {
        m_monitor->noteCaptureFolderPresence(coordinator, present);
    }
    void noteFolderChecked(const StorageCoordinator* coordinator, const CatchUpRequest& request,
                           const FolderCheck& check) {
        m_monitor->noteFolderChecked(coordinator, request, check);
    }
    void noteFilesHidden(const StorageCoordinator* coordinator, std::size_t files) {
        m_monitor->noteFilesHidden(coordinator, files);
    }
    static QString filesHiddenMessage() { return CaptureFolderMonitor::filesHiddenMessage(); }
    static QString folderAwayMessage() { return CaptureFolderMonitor::folderAwayMessage(); }
    static QString folderBackMessage() { return CaptureFolderMonitor::folderBackMessage(); }
    static QString holdsNoneMessage(std::size_t counted) {
        return CaptureFolderMonitor::holdsNoneMessage(counted);
    }
    static QString writeFailureMessage() { return CaptureFolderMonitor::writeFailureMessage(); }
    static QString writeFailureResolution() { return CaptureFolderMonitor::writeFailureResolution(); }
    // Main thread, before the window's first build of the shot-folder cache: the document
    // was read again from its file (Revert to Saved), not opened.
    void noteOpenedByRevert() { m_monitor->noteOpenedByRevert(); }
    const std::shared_ptr<ReportBox>& shotlistReport() const REQUIRES(Platform::mainThread) {
        return m_operations->shotlistReport();
    }
    void setShotlistReport(std::shared_ptr<ReportBox> report) REQUIRES(Platform::mainThread) {
        m_operations->setShotlistReport(std::move(report));
    }
    // Any thread: the tasks of the editing and report operations read it too.
    ContentViewSelection navigation() const { return m_window->navigation(); }
    void setNavigation(const ContentViewSelection& selection) { m_window->setNavigation(selection); }
    // The running operation's progress (see OperationProgress).
    OperationProgress& operationProgress() const { return *m_operationProgress; }
    std::shared_ptr<Keelstone::Progress> progress() const { return m_operationProgress->progress(); }
    void setProgress(std::shared_ptr<Keelstone::Progress> progress) {
        m_operationProgress->setProgress(std::move(progress));
    }
    template <typename F>
    auto withProgress(const std::shared_ptr<Keelstone::Progress>& stepProgress, F&& step) {
        return m_operationProgress->withProgress(stepProgress, std::forward<F>(step));
    }

    // See WindowState::beginWorking(). Main thread.
    void beginWorking() REQUIRES(Platform::mainThread) { m_window->beginWorking(); }
    void endWorking() REQUIRES(Platform::mainThread) { m_window->endWorking(); }

    // The folder that holds the document file and the file's base name; both absent
    // for a document never saved.
    std::optional<QUrl> baseURL() const;
    std::optional<QString> documentName() const;
    static std::optional<QUrl> baseURL(const std::optional<QUrl>& databaseURL);
    static std::optional<QString> documentName(const std::optional<QUrl>& databaseURL);

    // The document's operations (see DocumentOperations), forwarded.
    std::shared_future<void> indexCaptureFolder(std::optional<IndexConsent> consent = std::nullopt) {
        return m_operations->indexCaptureFolder(std::move(consent));
    }
    std::shared_future<void> scanMetadata() { return m_operations->scanMetadata(); }
    void scanMetadataTimed(const Keelstone::MetadataReader& reader) {
        m_operations->scanMetadataTimed(reader);
    }
    std::shared_future<void> deleteAllShots() { return m_operations->deleteAllShots(); }
    std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) {
        return m_operations->reassignCaptureFiles(leaveWorking, reset);
    }
    std::shared_future<void> indexOutputFolder() { return m_operations->indexOutputFolder(); }

    // Reports and the folder export (see DocumentOperations), forwarded.
    std::shared_future<void> prepareShotlistReport() REQUIRES(Platform::mainThread) {
        return m_operations->prepareShotlistReport();
    }
    std::shared_future<void> prepareCaptureFileReport() REQUIRES(Platform::mainThread) {
        return m_operations->prepareCaptureFileReport();
    }
    using ExportHandler = DocumentOperations::ExportHandler;
    std::shared_future<void> exportReport(ReportBox::Export format, const QString& path, QObject* context,
                                          ExportHandler done) REQUIRES(Platform::mainThread) {
        return m_operations->exportReport(std::move(format), path, context, std::move(done));
    }
    static ReportBox makeCaptureFileReport(Platform::Sql::Database& db,
                                           const ContentViewSelection& navigation) {
        return DocumentOperations::makeCaptureFileReport(db, navigation);
    }
    std::shared_future<void> exportCaptureFolders() { return m_operations->exportCaptureFolders(); }
    using ExportInputs = DocumentOperations::ExportInputs;
    static ExportInputs readExportInputs(Platform::Sql::Database& db, const std::optional<QUrl>& baseURL) {
        return DocumentOperations::readExportInputs(db, baseURL);
    }

    // Publishes the document's shot counts to MenubarProvider::shared() under uuid():
    // the current counts first, then new ones after each commit that changed them,
    // until the observation fails or the worker goes. Main thread.
    void observeShotlistCounts() REQUIRES(Platform::mainThread);

    // Takes the location of the user's document file from the window: refused (logged)
    // when absent or inside the working-copy folder; a new one rebuilds the shot-folder
    // cache in a task (rebuildShotLocationCache()), unless the caller rebuilds it itself
    // right after. The future is ready once that rebuild has ended (at once when none
    // runs); its failure is logged. Never throws. Main thread.
    enum class CacheRebuild { now, byCaller };
    std::shared_future<void> updateDatabaseURL(const std::optional<QUrl>& url,
                                               CacheRebuild rebuild = CacheRebuild::now);
    // See CaptureFolderMonitor.
    void buildShotLocationCache() { m_monitor->buildShotLocationCache(); }
    bool shotLocationCacheIsCurrent() const { return m_monitor->shotLocationCacheIsCurrent(); }

    // The file and folder actions (see DocumentOperations), forwarded.
    DocumentOperations& operations() const { return *m_operations; }
    QUrl shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const {
        return m_operations->shotFolderURL(db, shot);
    }
    void openInFinder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread) {
        m_operations->openInFinder(shot);
    }
    void openInCaptureOne(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread) {
        m_operations->openInCaptureOne(shot);
    }
    void setCaptureFolder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread) {
        m_operations->setCaptureFolder(shot);
    }
    void addFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread) {
        m_operations->addFavorite(shot);
    }
    void removeFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread) {
        m_operations->removeFavorite(shot);
    }

    using ShotFolderListing = DocumentOperations::ShotFolderListing;
    std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                             const std::optional<QString>& testFolderName, QObject* context,
                                             std::function<void(const ShotFolderListing&)> done) {
        return m_operations->listShotFolders(captureFolder, testFolderName, context, std::move(done));
    }

    // The document window's lifetime (see CaptureFolderMonitor).
    using FailureLog = CaptureFolderMonitor::FailureLog;
    std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure = {}) {
        return m_monitor->rebuildShotLocationCache(std::move(logFailure));
    }
    // The document's last window has closed: running operations stop at their next file,
    // the watcher and the shot-count observation stop. Main thread.
    void stopLiveWork() REQUIRES(Platform::mainThread);

    using FailureHandler = DocumentOperations::FailureHandler;
    static std::vector<QUrl> selectedCaptureFileURLs(Platform::Sql::Database& db,
                                                     const std::optional<QUrl>& baseURL,
                                                     const std::set<std::int64_t>& ids) {
        return DocumentOperations::selectedCaptureFileURLs(db, baseURL, ids);
    }
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) {
        return m_operations->revealCaptureFilesInFinder(ids);
    }
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                   QObject* context = nullptr,
                                                   FailureHandler onFailure = {}) {
        return m_operations->openFilesInCaptureOne(ids, context, std::move(onFailure));
    }
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) {
        return m_operations->scanCaptureFileMetadata(std::move(files));
    }
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) {
        return m_operations->scanSelectedMetadata(shots);
    }
    std::shared_future<void> submitLogs() { return m_operations->submitLogs(); }

    // Tells the user of this document's window that an operation the user started failed
    // or left something out: operationWarning, emitted on the main thread. Any thread.
    // The error's description becomes the reason; a cancelled operation tells nothing,
    // since the window that started it has gone.
    void warnUser(const QString& message, const QString& reason = QString()) override;
    void warnUser(const QString& message, const std::exception_ptr& error) override;
    // As warnUser, but a message told once is not told again while the document is open:
    // for what every comparison of the capture folder finds again.
    void warnUserOnce(const QString& message, const QString& reason = QString()) override;
    // What failed with `message` was asked for anew: operationWarningWithdrawn, so that
    // its next failure is told again (the window tells each source once until then).
    // Any thread.
    void warningPassed(const QString& message) override;
    // What an earlier warning with `message` told no longer holds: operationWarningResolved,
    // emitted on the main thread. Any thread.
    void warnUserResolved(const QString& message, const QString& resolution,
                          const QString& reason = QString()) override;

signals:
    void metadataScannedChanged();
    void enableLiveFoldersChanged();
    void forceOutputGenerationChanged();
    void workingChanged();
    void showSettingsChanged();
    void presentFileImporterChanged();
    void presentShotImporterChanged();
    void presentReportExporterChanged();
    void presentWizardChanged();
    void runIndexingChanged();
    void captureFolderCoordinatorChanged();
    void shotlistReportChanged();
    void navigationChanged();
    void progressChanged();
    // An operation failed, or finished but left something out that the user should
    // know of: `message` says what, `reason` (may be empty) why.
    void operationWarning(const QString& message, const QString& reason = QString());
    // What an earlier operationWarning with `message` told no longer holds: `resolution`
    // says what holds now, `reason` (may be empty) more.
    void operationWarningResolved(const QString& message, const QString& resolution,
                                  const QString& reason = QString());
    // What an earlier operationWarning with `message` told has passed, and nothing is to be
    // said of it: an alert that still shows it goes.
    void operationWarningWithdrawn(const QString& message);
    // Index Capture Folder would remove files counted before: the window asks the user
    // (`text`, `informativeText`), and on "Count Anew" calls indexCaptureFolder(consent).
    void indexCaptureFolderQuestion(const QString& text, const QString& informativeText,
                                    const Tessery::IndexConsent& consent);

    void databaseURLChanged();
    // Main thread: a commit changed what the document's file holds (see
    // DocumentObserver); the document is edited.
    void documentEdited();
    // Main thread: the watch's own (see CaptureFolderMonitor).
    void pendingLiveEventsChanged(int count);
    void catchingUpChanged(bool catchingUp);

private:
    // The log every part of the worker writes to.
    static const Platform::Logger& logger();

    // Every signal reaches its observers on the main thread: a change made in a task or
    // on the database queue is announced there by a queued call.
    void announce(void (SessionWorker::*signal)());
    void storeFlag(std::atomic<bool>& field, bool value, void (SessionWorker::*signal)());
    // Runs `body` in a task of the worker's own; the future is ready after `body` and
    // the main-thread work it posted through onMain().
    std::shared_future<void> startTask(std::function<void()> body);
    // Posts `body` to the main thread while the worker lives.
    void onMain(std::function<void(SessionWorker&)> body);

    // Makes the rooms over the queue, then readies the database.
    void prepare(const std::optional<QUrl>& documentFolder);
    Platform::Sql::Configuration configuration();

    // Declared first so that it goes last, after the connection on it has closed.
    std::shared_ptr<const WorkingCopy> m_workingCopy;
    std::unique_ptr<Platform::Sql::DatabaseQueue> m_dbQueue;
    QUuid m_uuid;
    // Written on main, read by the tasks that rebuild the shot-folder cache.
    mutable Platform::Mutex m_databaseURLMutex;
    std::optional<QUrl> m_databaseURL GUARDED_BY(m_databaseURLMutex);
    // Written by a task (metadataScanned once its write committed, forceOutputGeneration
    // lowered after the output index) or by the window, read by the tasks and the
    // shot-folder cache's rebuild and on main.
    std::atomic<bool> m_metadataScanned{false};
    std::atomic<bool> m_enableLiveFolders{false};
    std::atomic<bool> m_forceOutputGeneration{false};
    std::unique_ptr<CaptureOne::CaptureOne> m_captureOne;
    Platform::Mutex m_toldOnceMutex;
    QStringList m_toldOnce GUARDED_BY(m_toldOnceMutex);
    Platform::Sql::DatabaseCancellable m_shotlistCountsObservation;
    // Shared with every DocumentEdits made, which the views hold: no child of the worker.
    std::shared_ptr<SessionStatus> m_status = std::make_shared<SessionStatus>(*this);
    // Never changes: read from any thread.
    const DocumentEnvironment m_environment;
    // Declared after what the tasks use: the destructor waits for running tasks before
    // anything goes.
    std::unique_ptr<WorkerTasks> m_tasks;
    const std::unique_ptr<WindowState> m_window = std::make_unique<WindowState>();
    const std::unique_ptr<OperationProgress> m_operationProgress = std::make_unique<OperationProgress>();
    // Made once the queue is.
    std::unique_ptr<ShotlistEdits> m_shotlist;
    std::unique_ptr<CaptureFolderMonitor> m_monitor;
    std::unique_ptr<DocumentOperations> m_operations;
};

// The watcher of the document's capture folder for the worker's monitor (see
// CaptureFolderMonitor's of the same name).
inline std::shared_ptr<StorageCoordinator>
makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings, SessionWorker& worker,
                             const std::optional<QString>& documentName,
                             StorageCoordinator* predecessor = nullptr) {
    return makeCaptureFolderCoordinator(settings, worker.monitor(), documentName, predecessor);
}

} // namespace Tessery
