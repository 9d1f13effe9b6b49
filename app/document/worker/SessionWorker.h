#pragma once

#include "app/data/queries/ObservedDocument.h"
#include "app/data/reports/ReportBox.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentActions.h"
#include "app/document/DocumentEdits.h"
#include "app/document/DocumentEnvironment.h"
#include "app/document/SessionStatus.h"
#include "app/document/worker/CaptureFileActions.h"
#include "app/document/worker/CaptureFolderMonitor.h"
#include "app/document/worker/CaptureFolderNews.h"
#include "app/document/worker/CaptureFolderRebuild.h"
#include "app/document/worker/CaptureFolderWatch.h"
#include "app/document/worker/CatchUpConsent.h"
#include "app/document/worker/DocumentIndexing.h"
#include "app/document/worker/DocumentReports.h"
#include "app/document/worker/FolderExport.h"
#include "app/document/worker/IndexConsent.h"
#include "app/document/worker/LiveBacklog.h"
#include "app/document/worker/OperationProgress.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/ShotFolderActions.h"
#include "app/document/worker/ShotlistEdits.h"
#include "app/document/worker/WindowState.h"
#include "app/document/worker/WorkerSide.h"
#include "app/document/worker/WorkerState.h"
#include "app/document/worker/WorkerTasks.h"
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
    // The shotlist's edits.
    ShotlistEdits& shotlist() const { return *m_shotlist; }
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

    // The rooms the worker makes and owns, each for the shell to call and follow: the
    // window's state (its navigation, the sheets it presents, working), the running
    // operation's progress, the watch of the capture folder, the indexes and scans, the
    // reports, the folder export and the actions on shot folders and capture files.
    WindowState& window() const { return *m_window; }
    OperationProgress& operationProgress() const { return *m_operationProgress; }
    CaptureFolderMonitor& monitor() const { return *m_monitor; }
    DocumentIndexing& indexing() const { return *m_indexing; }
    DocumentReports& reports() const { return *m_reports; }
    FolderExport& folderExport() const { return *m_folderExport; }
    ShotFolderActions& shotFolders() const { return *m_shotFolders; }
    CaptureFileActions& captureFiles() const { return *m_captureFiles; }
    // The face a view tells through that what its user asked for failed (warnUserAsked()):
    // an object of its own, so that no cast from it reaches the worker.
    DocumentActions::Warnings& warnings() { return m_askedWarnings; }
    // What the worker and its watchers measure time by, watch through and keep the
    // database on (see DocumentEnvironment). Any thread.
    const DocumentEnvironment& environment() const { return m_environment; }

    // The folder that holds the document file and the file's base name; both absent
    // for a document never saved.
    std::optional<QUrl> baseURL() const;
    std::optional<QString> documentName() const;
    static std::optional<QUrl> baseURL(const std::optional<QUrl>& databaseURL);
    static std::optional<QString> documentName(const std::optional<QUrl>& databaseURL);

    // Publishes the document's shot counts to MenubarProvider::shared() under uuid():
    // the current counts first, then new ones after each commit that changed them,
    // until the observation fails or the worker goes. Main thread.
    void observeShotlistCounts() REQUIRES(Platform::mainThread);

    // Takes the location of the user's document file from the window: refused (logged)
    // when absent or inside the working-copy folder; a new one rebuilds the shot-folder
    // cache in a task (CaptureFolderRebuild::rebuildShotLocationCache()), unless the caller
    // rebuilds it itself right after. The future is ready once that rebuild has ended (at
    // once when none runs); its failure is logged. Never throws. Main thread.
    enum class CacheRebuild { now, byCaller };
    std::shared_future<void> updateDatabaseURL(const std::optional<QUrl>& url,
                                               CacheRebuild rebuild = CacheRebuild::now);
    // The document's last window has closed: running operations stop at their next file,
    // the watcher and the shot-count observation stop. Main thread.
    void stopLiveWork() REQUIRES(Platform::mainThread);

    // Tells the user of this document's window that an operation the user started failed
    // or left something out: operationWarning, emitted on the main thread. Any thread.
    // The error's description becomes the reason; a cancelled operation tells nothing,
    // since the window that started it has gone.
    void warnUser(const QString& message, const QString& reason = QString()) override;
    void warnUser(const QString& message, const std::exception_ptr& error) override;
    // What the user asked for failed (a folder chosen whose shot folders could not be
    // looked up): told every time. Any thread.
    void warnUserAsked(const QString& message, const std::exception_ptr& error);
    void warnUserAsked(const QString& message, const QString& reason) override;
    // What failed with `message` was asked for anew: operationWarningWithdrawn, so that
    // its next failure is told again (the window tells each source once until then).
    // Any thread.
    void warningPassed(const QString& message) override;
    // What an earlier warning with `message` told no longer holds: operationWarningResolved,
    // emitted on the main thread. Any thread.
    void warnUserResolved(const QString& message, const QString& resolution,
                          const QString& reason = QString()) override;

    // A catch-up asks whether to count a folder not proven the one its files were counted
    // in: catchUpQuestion, emitted on the main thread. Any thread.
    void askToCount(const QString& text, const QString& informativeText,
                    const CatchUpConsent& consent) override;
    // The user's answer to catchUpQuestion was to count the folder: counted in a task, when
    // it is still the folder asked about (see CaptureFolderNews::countAtTheUsersWord()).
    // Main thread.
    std::shared_future<void> countCaptureFolder(const CatchUpConsent& consent) REQUIRES(Platform::mainThread);

    // Whether what is told was asked for: a request (a button, a menu item, a dialog's OK,
    // a folder chosen) is answered every time; a report nobody asked for again (a
    // watcher's or a comparison's finding, an operation's outcome since its source was
    // asked anew) is told once until its source is asked anew or what it told passes. The
    // window remembers what it told, the worker nothing of it.
    enum class Telling { report, request };
    Q_ENUM(Telling)

signals:
    void metadataScannedChanged();
    void enableLiveFoldersChanged();
    void forceOutputGenerationChanged();
    // An operation failed, or finished but left something out that the user should
    // know of: `message` says what, `reason` (may be empty) why, `telling` whether the
    // user asked for it.
    void operationWarning(const QString& message, const QString& reason = QString(),
                          Tessery::SessionWorker::Telling telling = Telling::report);
    // What an earlier operationWarning with `message` told no longer holds: `resolution`
    // says what holds now, `reason` (may be empty) more.
    void operationWarningResolved(const QString& message, const QString& resolution,
                                  const QString& reason = QString());
    // What an earlier operationWarning with `message` told has passed, and nothing is to be
    // said of it: an alert that still shows it goes.
    void operationWarningWithdrawn(const QString& message);
    // A catch-up found a folder not proven the one the files were counted in: the window
    // asks `text` (`informativeText` saying how many files counting it adds and reads
    // again), its default changing nothing, and on the user's word calls
    // countCaptureFolder(consent).
    void catchUpQuestion(const QString& text, const QString& informativeText,
                         const Tessery::CatchUpConsent& consent);
    void databaseURLChanged();
    // Main thread: a commit changed what the document's file holds (see
    // DocumentObserver); the document is edited.
    void documentEdited();

private:
    // The log every part of the worker writes to.
    static const Platform::Logger& logger();

    // What the user reads of `error` as the reason: what went wrong, and what to do in a
    // paragraph of its own; none for a cancelled operation.
    static std::optional<QString> reasonOf(const std::exception_ptr& error);
    void tellWindow(const QString& message, const QString& reason, Telling telling);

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
    Platform::Sql::DatabaseCancellable m_shotlistCountsObservation;
    // Shared with every DocumentEdits made, which the views hold: no child of the worker.
    // Made over the rooms.
    std::shared_ptr<SessionStatus> m_status;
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
    std::unique_ptr<DocumentIndexing> m_indexing;
    std::unique_ptr<DocumentReports> m_reports;
    std::unique_ptr<FolderExport> m_folderExport;
    std::unique_ptr<ShotFolderActions> m_shotFolders;
    std::unique_ptr<CaptureFileActions> m_captureFiles;
    // The face warnings() hands out: it tells through the worker and is none of it.
    class AskedWarnings final : public DocumentActions::Warnings {
    public:
        explicit AskedWarnings(SessionWorker& worker)
            : m_worker(worker) {}
        void warnUserAsked(const QString& message, const std::exception_ptr& error) override {
            m_worker.warnUserAsked(message, error);
        }

    private:
        SessionWorker& m_worker;
    };
    AskedWarnings m_askedWarnings{*this};
};

} // namespace Tessery
