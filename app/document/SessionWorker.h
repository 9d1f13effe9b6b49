#pragma once

// The worker is the shell's: a view holds the document through its ViewContext, never
// the worker or its queue.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through SessionWorker"
#endif

#include "app/data/queries/ObservedDocument.h"
#include "app/data/reports/ReportBox.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentEdits.h"
#include "app/document/DocumentEnvironment.h"
#include "app/document/OperationProgress.h"
#include "app/document/OperationWarnings.h"
#include "app/document/SessionStatus.h"
#include "app/document/ShotlistEdits.h"
#include "app/document/WindowState.h"
#include "app/document/WorkerRequests.h"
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
class SessionWorker : public QObject, public OperationWarnings, public WorkerRequests {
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
    std::optional<QUrl> databaseURL() const EXCLUDES(m_databaseURLMutex);
    // Stores the location of the user's document file as the window reports it and
    // announces a new one. Main thread.
    void setDatabaseURL(std::optional<QUrl> url) EXCLUDES(m_databaseURLMutex);
    CaptureOne::CaptureOne& captureOne() const { return *m_captureOne; }

    // Any thread: a task writes it and reads the next two.
    bool metadataScanned() const { return m_metadataScanned; }
    void setMetadataScanned(bool value);
    bool enableLiveFolders() const { return m_enableLiveFolders; }
    void setEnableLiveFolders(bool value);
    bool forceOutputGeneration() const { return m_forceOutputGeneration; }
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

    // Any thread: the cache rebuild replaces it on the database queue; the change is
    // announced on the main thread.
    std::shared_ptr<StorageCoordinator> captureFolderCoordinator() const;
    // What the worker and its watchers measure time by, watch through and keep the
    // database on (see DocumentEnvironment). Any thread.
    const DocumentEnvironment& environment() const { return m_environment; }
    const LiveClock& liveClock() const { return *m_environment.clock; }
    void setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator);
    // RAW files whose events the capture-folder watcher has received and not yet written
    // (each once, with its sidecars), with the files its catch-up has found and not yet
    // written, as last announced on the main thread (0 without a watcher).
    int pendingLiveEvents() const {
        Platform::assertMainThread();
        return m_announcedPendingLiveEvents;
    }
    // Whether the watcher is comparing the folder with the document (after opening, or
    // after lost events), as last announced on the main thread.
    bool catchingUp() const {
        Platform::assertMainThread();
        return m_announcedCatchingUp;
    }
    // Any thread: the watcher's count of events and files not yet written and whether
    // it is catching up. Announced on the main thread; a burst of reports costs one
    // announcement per turn of the event loop. Reports of a replaced watcher are dropped.
    void notePendingLiveEvents(const StorageCoordinator* coordinator, int count, bool catchingUp);
    // Any thread: the watcher could not write arriving files (the disk beneath the
    // document is full or failing), or has since recorded them all (nullptr). The user
    // is told once until then, and again by a watcher that replaced the one that told;
    // once the watcher that told has recorded them, that warning is resolved.
    void noteWriteFailure(const StorageCoordinator* coordinator, const Platform::Sql::DatabaseError* error);
    // The watcher's thread: the watch of the capture folder ended with the folder gone
    // (`present` false: the user is told), or the folder is back (a new watch catches up
    // from when the last ended). Reports of a replaced watcher are dropped.
    void noteCaptureFolderPresence(const StorageCoordinator* coordinator, bool present);
    // A catch-up's thread: what it found of the capture folder against the files counted
    // in it. A folder that holds none of them is told once, until one holds them again;
    // one that does closes what was told of its departure. Reports of a replaced watcher
    // are dropped.
    void noteFolderChecked(const StorageCoordinator* coordinator, const CatchUpRequest& request,
                           const FolderCheck& check);
    // The watcher's thread: a disk mounted at the capture folder's path hides `files` RAW
    // files written where the folder was while its disk was away. The user is told where
    // they are and how many. Reports of a replaced watcher are dropped.
    void noteFilesHidden(const StorageCoordinator* coordinator, std::size_t files);
    static QString filesHiddenMessage();
    // What the user is told while the capture folder is away, when it is back, and when
    // the folder at its path holds none of the `counted` files counted in it.
    static QString folderAwayMessage();
    static QString folderBackMessage();
    static QString holdsNoneMessage(std::size_t counted);
    // The warning about files that cannot be recorded, and its resolution.
    static QString writeFailureMessage();
    static QString writeFailureResolution();
    // Main thread, before the window's first build of the shot-folder cache: the document
    // was read again from its file (Revert to Saved), not opened.
    void noteOpenedByRevert() { m_openedByRevert = true; }
    const std::shared_ptr<ReportBox>& shotlistReport() const REQUIRES(Platform::mainThread) {
        return m_shotlistReport;
    }
    void setShotlistReport(std::shared_ptr<ReportBox> report) REQUIRES(Platform::mainThread);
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

    // Background operations. Each returns at once; the future is ready once the
    // operation has ended and its changes to the worker's state have been made on the
    // main thread (for callers that want to wait; the window does not).
    // Index Capture Folder counts the capture folder anew. While the folder is away it
    // changes nothing and says so; when the folder holds none of the files counted before
    // and other files, which would replace them all, it asks first
    // (indexCaptureFolderQuestion), unless `confirmed`: the user said so.
    std::shared_future<void> indexCaptureFolder(bool confirmed = false) override;
    std::shared_future<void> scanMetadata() override;
    // Reads the reader's files outside any transaction, then saves them in one write
    // and sets metadataScanned. Runs on the caller's thread; throws.
    void scanMetadataTimed(const Keelstone::MetadataReader& reader);
    std::shared_future<void> deleteAllShots() override;
    // The first flag leaves `working` alone; the second resets every assignment first.
    std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) override;
    // Indexes the output folder, then posts the session metrics.
    std::shared_future<void> indexOutputFolder() override;

    // Reports and the folder export. Preparing reads the report in a task, raising
    // `working` meanwhile, and then raises presentReportExporter. Main thread.
    std::shared_future<void> prepareShotlistReport() override REQUIRES(Platform::mainThread);
    std::shared_future<void> prepareCaptureFileReport() override REQUIRES(Platform::mainThread);
    // Builds the report's text in the export's form and writes it to `path` in a task,
    // raising `working` meanwhile: a report of every capture file takes a while. `done`
    // gets the failure, or null once the file is written, on the main thread while
    // `context` lives. Main thread.
    using ExportHandler = std::function<void(std::exception_ptr)>;
    std::shared_future<void> exportReport(ReportBox::Export format, const QString& path, QObject* context,
                                          ExportHandler done) REQUIRES(Platform::mainThread);
    ReportBox makeCaptureFileReport(Platform::Sql::Database& db,
                                    const ContentViewSelection& navigation) const;
    std::shared_future<void> exportCaptureFolders() override;
    struct ExportInputs {
        std::vector<Keelstone::Shot> shots;
        Keelstone::MatchingPattern capturePattern;
        Keelstone::DocumentSettings settings;
    };
    static ExportInputs readExportInputs(Platform::Sql::Database& db, const std::optional<QUrl>& baseURL);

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
    // Replaces the capture-folder watcher and stores every shot's folder with whether it
    // exists, in one write on the calling thread, for the document's location as it is
    // when the write runs. Throws the database's error.
    void buildShotLocationCache();
    // Whether the cache and the watcher were built with live folders as they are now
    // (false before the first build).
    bool shotLocationCacheIsCurrent() const;

    // The shot's folder from the cache, refused when it lies outside the capture folder.
    // Throws.
    QUrl shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const;
    // The shot context menu's folder actions; each logs its failure and never throws.
    // The Capture One ones do nothing while Capture One is not running. Main thread.
    void openInFinder(const Keelstone::Shot& shot) override REQUIRES(Platform::mainThread);
    void openInCaptureOne(const Keelstone::Shot& shot) override REQUIRES(Platform::mainThread);
    void setCaptureFolder(const Keelstone::Shot& shot) override REQUIRES(Platform::mainThread);
    void addFavorite(const Keelstone::Shot& shot) override REQUIRES(Platform::mainThread);
    void removeFavorite(const Keelstone::Shot& shot) override REQUIRES(Platform::mainThread);

    // Shot import from the capture folder's folders.
    using ShotFolderListing = std::variant<std::vector<Keelstone::ListedFolder>, std::exception_ptr>;
    // Lists the folders below `captureFolder` in a task of the worker's own and hands the
    // listing (or its error) to `done` on the main thread while `context` lives.
    std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                             const std::optional<QString>& testFolderName, QObject* context,
                                             std::function<void(const ShotFolderListing&)> done) override;

    // The document window's lifetime.
    // Rebuilds the shot-folder cache and restarts the watcher in a task of the worker's
    // own, so the caller never waits behind an indexing write. A failure goes to
    // `logFailure` (on the task's thread), which logs it in the caller's words; without
    // one it is logged as a failed rebuild.
    using FailureLog = std::function<void(const std::exception&)>;
    std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure = {}) override;
    // The document's last window has closed: running operations stop at their next file,
    // the watcher and the shot-count observation stop. Main thread.
    void stopLiveWork() REQUIRES(Platform::mainThread);

    // File-table actions and the overview's text cells. Each returns at once and works
    // in a task of the worker's; a failure meant for the user reaches `onFailure` on the
    // main thread while `context` lives.
    using FailureHandler = std::function<void(std::exception_ptr)>;
    // The files' URLs in the capture folder, in the order the database returns them;
    // none without a capture folder. Stored paths that leave the capture folder are
    // dropped (logged). Inside a read; throws the database's error.
    static std::vector<QUrl> selectedCaptureFileURLs(Platform::Sql::Database& db,
                                                     const std::optional<QUrl>& baseURL,
                                                     const std::set<std::int64_t>& ids);
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) override;
    // Selects the files in Capture One, each folder's files in that folder.
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                   QObject* context = nullptr,
                                                   FailureHandler onFailure = {}) override;
    // Reads the files' metadata again and writes it into the rows that still exist.
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) override;

    // Reads the metadata of the shots' capture files, raising `working` meanwhile.
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) override;
    // Posts the session metrics ("Submit Logs"); a failure is dropped.
    std::shared_future<void> submitLogs() override;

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
    // Index Capture Folder would replace every file counted before with others, as the
    // folder holds none of them: the window asks the user (`text`, `informativeText`), and
    // on "Count Anew" calls indexCaptureFolder(true).
    void indexCaptureFolderQuestion(const QString& text, const QString& informativeText);

    void databaseURLChanged();
    // Main thread: a commit changed what the document's file holds (see
    // DocumentObserver); the document is edited.
    void documentEdited();
    // Main thread: the count of files waiting to be written changed (see
    // pendingLiveEvents()); 0 once they all are.
    void pendingLiveEventsChanged(int count);
    // Main thread: a catch-up started or ended (see catchingUp()). Both values are
    // stored before either signal is emitted.
    void catchingUpChanged(bool catchingUp);

private:
    // The capture folder is watched again, and no catch-up will check it: what was told of
    // its departure is closed, and the user told it is back. Any thread.
    void noteFolderBack();
    // The folder at the capture folder's path holds the files counted in it (a catch-up
    // found so, or it was counted anew): what was told of its departure, or of a folder
    // holding none of them, is closed, with `reason`. Any thread.
    void noteFolderHoldsItsFiles(const QString& reason);
    // The log every part of the worker writes to.
    static const Platform::Logger& logger();

    // Every signal reaches its observers on the main thread: a change made in a task or
    // on the database queue is announced there by a queued call.
    void announce(void (SessionWorker::*signal)());
    void storeFlag(std::atomic<bool>& field, bool value, void (SessionWorker::*signal)());
    // The watcher's count of files not yet written and whether it is catching up.
    struct LiveBacklog {
        int pending = 0;
        bool catchingUp = false;
    };
    // A report announced for itself: a catch-up's start or end, or the files it found.
    struct LiveBacklogMilestone {
        LiveBacklog report;
        bool found = false;
    };
    // Any thread: keeps the current watcher's report and has the main thread announce
    // it, once per turn of its event loop however many reports came.
    void storeLiveBacklog(LiveBacklog report) REQUIRES(m_captureFolderCoordinatorMutex);
    // Main thread: announces the milestones kept since the last turn, then the latest report.
    void announceLiveBacklog() REQUIRES(Platform::mainThread) EXCLUDES(m_captureFolderCoordinatorMutex);
    void announceLiveBacklog(LiveBacklog report) REQUIRES(Platform::mainThread);

    // Runs `body` in a task of the worker's own; the future is ready after `body` and
    // the main-thread work it posted through onMain().
    std::shared_future<void> startTask(std::function<void()> body);
    // Posts `body` to the main thread while the worker lives.
    void onMain(std::function<void(SessionWorker&)> body);
    // From an operation's task: lowers `working` (endWorking()) on the main thread.
    void endWorkingOnMain();
    // Reads the metadata of the files of the reader `makeReader` makes (from a read
    // connection and the document file's location) in a task with `working` raised; a
    // failure is logged and told to the user. Main thread.
    using MetadataReaderFactory =
        std::function<Keelstone::MetadataReader(Platform::Sql::Database&, const std::optional<QUrl>&)>;
    std::shared_future<void> scanMetadataWith(MetadataReaderFactory makeReader)
        REQUIRES(Platform::mainThread);
    // Reads a report in a task with `working` raised, then holds it and raises
    // presentReportExporter. Main thread.
    std::shared_future<void> prepareReport(std::function<std::shared_ptr<ReportBox>()> read)
        REQUIRES(Platform::mainThread);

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
    mutable Platform::Mutex m_captureFolderCoordinatorMutex;
    std::shared_ptr<StorageCoordinator>
        m_captureFolderCoordinator GUARDED_BY(m_captureFolderCoordinatorMutex);
    // The current watcher's last report, the milestones not yet announced and whether
    // an announcement is posted.
    LiveBacklog m_liveBacklog GUARDED_BY(m_captureFolderCoordinatorMutex);
    std::vector<LiveBacklogMilestone> m_liveBacklogMilestones GUARDED_BY(m_captureFolderCoordinatorMutex);
    bool m_liveBacklogPosted GUARDED_BY(m_captureFolderCoordinatorMutex) = false;
    int m_announcedPendingLiveEvents GUARDED_BY(Platform::mainThread) = 0;
    bool m_announcedCatchingUp GUARDED_BY(Platform::mainThread) = false;
    // The watcher that told the user that arriving files cannot be recorded, until it
    // has recorded them; only compared, never followed. Exchanged by the watchers'
    // threads.
    std::atomic<const StorageCoordinator*> m_toldWriteFailure{nullptr};
    // The user was told that the capture folder is away, and it has not been back since.
    // Exchanged by the watchers' threads and rebuilds.
    std::atomic<bool> m_toldFolderAway{false};
    // What the user was told of a folder at the capture folder's path that holds none of
    // the files counted in it, until one holds them again; empty when nothing is told.
    Platform::Mutex m_toldHoldsNoneMutex;
    QString m_toldHoldsNone GUARDED_BY(m_toldHoldsNoneMutex);
    // The catch-ups owed to capture folders watched before in this session, by folder:
    // what happened in one since its watch ended is caught up with when it is chosen again.
    // Kept in the rebuild's write.
    Platform::Mutex m_owedCatchUpsMutex;
    QHash<QString, CatchUpRequest> m_owedCatchUps GUARDED_BY(m_owedCatchUpsMutex);
    std::shared_ptr<ReportBox> m_shotlistReport GUARDED_BY(Platform::mainThread);
    Platform::Mutex m_toldOnceMutex;
    QStringList m_toldOnce GUARDED_BY(m_toldOnceMutex);
    Platform::Sql::DatabaseCancellable m_shotlistCountsObservation;
    // The live-folders setting the last build of the shot-folder cache ran with; -1
    // before the first. Written by the rebuild (a task or the caller), read on main.
    std::atomic<int> m_shotLocationCacheLiveFolders{-1};
    // Opened from a file: the capture folder may have changed since it was saved. Taken
    // by the first rebuild that knows the location, whichever thread runs it.
    std::atomic<bool> m_catchUpOnFirstLocation{false};
    // Read again from its file by Revert to Saved rather than opened: written on main,
    // read by that rebuild.
    std::atomic<bool> m_openedByRevert{false};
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
};

// The watcher of the document's capture folder for the worker, not started; nullptr
// when the settings hold no resolved capture folder or the stream cannot be made.
// The count of files not yet written goes to the worker. With the watcher it replaces,
// the new one takes over its stream where it can (see StorageCoordinator::create()).
// `documentName` is the base name of the document file the settings were read for.
std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 SessionWorker& worker,
                                                                 const std::optional<QString>& documentName,
                                                                 StorageCoordinator* predecessor = nullptr);
// The same over `folder`; with `awaySince`, the folder is away and only looked for (see
// StorageCoordinator::Options::awaySince).
std::shared_ptr<StorageCoordinator>
makeCaptureFolderCoordinator(const QUrl& folder, const Keelstone::DocumentSettings& settings,
                             SessionWorker& worker, const std::optional<QString>& documentName,
                             StorageCoordinator* predecessor,
                             std::optional<QDateTime> awaySince = std::nullopt);

} // namespace Tessery
