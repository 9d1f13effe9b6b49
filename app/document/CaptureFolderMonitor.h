#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/WorkerSide.h"
#include "app/document/WorkerState.h"
#include "app/live/CatchUpRequest.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace Keelstone {
struct DocumentSettings;
}

namespace Platform::Sql {
class DatabaseError;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class LiveClock;
class OperationWarnings;
class StorageCoordinator;
class WorkerTasks;
struct DocumentEnvironment;
struct FolderCheck;

// The watch of the document's capture folder: the watcher (StorageCoordinator) that
// follows it and its catch-ups, the shot-folder cache rebuilt with it, and what the user
// is told of the folder's presence and of files that cannot be recorded. Each signal is
// emitted on the thread the monitor lives on (the worker's), also for a report a watcher
// or a task made.
class CaptureFolderMonitor : public QObject, public DocumentActions::ShotLocations {
    Q_OBJECT

public:
    CaptureFolderMonitor(Platform::Sql::DatabaseQueue& queue, const DocumentEnvironment& environment,
                         WorkerTasks& tasks, OperationWarnings& warnings, const WorkerState& state);
    // Lets the watcher go, its events not yet written discarded: they would go into a
    // copy that goes with the worker.
    ~CaptureFolderMonitor() override;

    CaptureFolderMonitor(const CaptureFolderMonitor&) = delete;
    CaptureFolderMonitor& operator=(const CaptureFolderMonitor&) = delete;

    Platform::Sql::DatabaseQueue& queue() const { return m_queue; }
    const DocumentEnvironment& environment() const { return m_environment; }
    const LiveClock& liveClock() const;
    bool enableLiveFolders() const { return m_state.enableLiveFolders(); }

    // Any thread: the cache rebuild replaces it on the database queue; the change is
    // announced on the monitor's thread.
    std::shared_ptr<StorageCoordinator> captureFolderCoordinator() const EXCLUDES(m_coordinatorMutex);
    void setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator)
        EXCLUDES(m_coordinatorMutex);
    // The watcher stops for good, its events not yet written discarded. Main thread.
    void stop() REQUIRES(Platform::mainThread);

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
    void notePendingLiveEvents(const StorageCoordinator* coordinator, int count, bool catchingUp)
        EXCLUDES(m_coordinatorMutex);
    // The watcher's thread: a comparison left `message` out; told once while the
    // document is open, as every comparison finds it again.
    void noteSkipped(const QString& message, const QString& reason);
    // Any thread: the watcher could not write arriving files (the disk beneath the
    // document is full or failing), or has since recorded them all (nullptr). The user
    // is told once until then, and again by a watcher that replaced the one that told;
    // once the watcher that told has recorded them, that warning is resolved.
    void noteWriteFailure(const StorageCoordinator* coordinator, const Platform::Sql::DatabaseError* error);
    // The watcher's thread: the watch of the capture folder ended with the folder gone
    // (`present` false: the user is told), or the folder is back (a new watch catches up
    // from when the last ended). Reports of a replaced watcher are dropped.
    void noteCaptureFolderPresence(const StorageCoordinator* coordinator, bool present)
        EXCLUDES(m_coordinatorMutex);
    // A catch-up's thread: what it found of the capture folder against the files counted
    // in it. A folder that holds none of them is told once, until one holds them again;
    // one that does closes what was told of its departure. Reports of a replaced watcher
    // are dropped.
    void noteFolderChecked(const StorageCoordinator* coordinator, const CatchUpRequest& request,
                           const FolderCheck& check) EXCLUDES(m_coordinatorMutex);
    // The watcher's thread: a disk mounted at the capture folder's path hides `files` RAW
    // files written where the folder was while its disk was away. The user is told where
    // they are and how many. Reports of a replaced watcher are dropped.
    void noteFilesHidden(const StorageCoordinator* coordinator, std::size_t files)
        EXCLUDES(m_coordinatorMutex);
    // How many departures of the capture folder the user was told of: an index reads it
    // before it looks at the folder and hands it to the two notes below, so that a
    // departure told after it looked stands. Any thread.
    std::uint64_t departuresTold() const { return m_departuresTold.load(); }
    // The folder at the capture folder's path was counted anew and holds the files counted
    // in it: what was told of its departure (before `departuresBefore`), of a folder
    // holding none of them, or of counted files not there, is closed, with `reason`. Any
    // thread.
    void noteFolderHoldsItsFiles(const QString& reason, std::uint64_t departuresBefore);
    // The folder at the capture folder's path was counted anew at the user's word, removing
    // files counted before: what was told of its departure (before `departuresBefore`), or
    // of a folder holding none of them, has passed without a return to tell. Any thread.
    void noteFolderCountedAnew(std::uint64_t departuresBefore);
    static QString filesHiddenMessage();
    // What the user is told while the capture folder is away, when it is back, and when
    // the folder at its path holds none of the `counted` files counted in it.
    static QString folderAwayMessage();
    static QString folderBackMessage();
    static QString holdsNoneMessage(std::size_t counted);
    // What the user is told when a catch-up finds `missing` counted files not at their paths.
    static QString missingMessage(std::size_t missing);
    // Why a folder that holds its files is compared with them, as the news of it says.
    static QString beingCountedReason(CatchUpRequest::Cause cause);
    // The warning about files that cannot be recorded, and its resolution.
    static QString writeFailureMessage();
    static QString writeFailureResolution();

    // An opened document: its capture folder may have changed since it was saved, which
    // the first build that knows the document's location catches up with: from the file's
    // time, or from `owedSince` when that is earlier (what the document still owed when
    // it was saved here, see OwedCatchUps).
    void noteOpenedFromFile(std::optional<QDateTime> owedSince = std::nullopt) EXCLUDES(m_owedCatchUpsMutex);
    // The moment from which the capture folder's files are owed a reading by the document
    // as its database holds it now (see OwedCatchUps::owedBy()). Any thread.
    QDateTime owedCatchUpSince() const;
    // The document closes as the user decided about saving: the watcher stops writing,
    // owing its unfinished catch-up and the events it has not written, and the write it
    // is in ends before this returns, so that a save now holds all the document will
    // hold and nothing edits it after. resumeAfterClosing() takes the watch up again,
    // owing what happened meanwhile, when the close does not happen after all.
    void holdForClosing() REQUIRES(Platform::mainThread);
    void resumeAfterClosing() REQUIRES(Platform::mainThread);
    // Main thread, before the window's first build of the shot-folder cache: the document
    // was read again from its file (Revert to Saved), not opened.
    void noteOpenedByRevert() { m_openedByRevert = true; }

    // Replaces the capture-folder watcher and stores every shot's folder with whether it
    // exists, in one write on the calling thread, for the document's location as it is
    // when the write runs. Throws the database's error.
    void buildShotLocationCache() EXCLUDES(m_coordinatorMutex);
    // Rebuilds the shot-folder cache and restarts the watcher in a task of the worker's
    // own, so the caller never waits behind an indexing write. A failure goes to
    // `logFailure` (on the task's thread), which logs it in the caller's words; without
    // one it is logged as a failed rebuild.
    using FailureLog = std::function<void(const std::exception&)>;
    std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure = {}) override;
    // Whether the cache and the watcher were built with live folders as they are now
    // (false before the first build).
    bool shotLocationCacheIsCurrent() const;

signals:
    void captureFolderCoordinatorChanged();
    // Main thread: the count of files waiting to be written changed (see
    // pendingLiveEvents()); 0 once they all are.
    void pendingLiveEventsChanged(int count);
    // Main thread: a catch-up started or ended (see catchingUp()). Both values are
    // stored before either signal is emitted.
    void catchingUpChanged(bool catchingUp);

private:
    // The catch-up an opened document's first build asks for with its location: from the
    // file's time, or what was owed when it was saved here if that is earlier.
    CatchUpRequest openingCatchUp(const QUrl& location) EXCLUDES(m_owedCatchUpsMutex);
    // The capture folder is watched again, and no catch-up will check it: what was told of
    // its departure is closed, and the user told it is back. Any thread.
    void noteFolderBack();
    // What was told of the folder's departure, or of a folder holding none of its files,
    // is closed, with `reason`. Any thread.
    void resolveDeparture(const QString& reason);
    // The rows were counted anew: what was told of missing files goes, and every row is
    // evidence of the folder again. Any thread.
    void noteRowsCountedAnew() EXCLUDES(m_toldMissingMutex);
    // What was told of a folder holding none of its files, taken back. Any thread.
    QString takeToldHoldsNone() EXCLUDES(m_toldHoldsNoneMutex);
    // The watcher `coordinator` found a folder at the capture folder's path again: the
    // alert of its departure goes, not yet called a return. The watcher's thread.
    void noteFolderAtItsPath(const StorageCoordinator* coordinator) EXCLUDES(m_coordinatorMutex);
    // A catch-up found `missing` counted files not at their paths in `folder`: told once
    // per count, until the folder is counted anew. A catch-up's thread.
    void noteCountedFilesMissing(const QUrl& folder, std::size_t missing);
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
    void storeLiveBacklog(LiveBacklog report) REQUIRES(m_coordinatorMutex);
    // Main thread: announces the milestones kept since the last turn, then the latest report.
    void announceLiveBacklog() REQUIRES(Platform::mainThread) EXCLUDES(m_coordinatorMutex);
    void announceLiveBacklog(LiveBacklog report) REQUIRES(Platform::mainThread);
    // Emitted at once on the monitor's own thread, else queued there (dropped once the
    // monitor has gone).
    void announceCoordinatorChanged();

    Platform::Sql::DatabaseQueue& m_queue;
    const DocumentEnvironment& m_environment;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    const WorkerState& m_state;

    mutable Platform::Mutex m_coordinatorMutex;
    std::shared_ptr<StorageCoordinator> m_coordinator GUARDED_BY(m_coordinatorMutex);
    // The current watcher's last report, the milestones not yet announced and whether
    // an announcement is posted.
    LiveBacklog m_liveBacklog GUARDED_BY(m_coordinatorMutex);
    std::vector<LiveBacklogMilestone> m_liveBacklogMilestones GUARDED_BY(m_coordinatorMutex);
    bool m_liveBacklogPosted GUARDED_BY(m_coordinatorMutex) = false;
    int m_announcedPendingLiveEvents GUARDED_BY(Platform::mainThread) = 0;
    bool m_announcedCatchingUp GUARDED_BY(Platform::mainThread) = false;
    // The watcher that told the user that arriving files cannot be recorded, until it
    // has recorded them; only compared, never followed. Exchanged by the watchers'
    // threads.
    std::atomic<const StorageCoordinator*> m_toldWriteFailure{nullptr};
    // The user was told that the capture folder is away, and it has not been back since.
    // Exchanged by the watchers' threads and rebuilds.
    std::atomic<bool> m_toldFolderAway{false};
    // The alert of the departure was taken down as a folder was at the path again, and
    // its catch-up has not yet told whether it is back.
    std::atomic<bool> m_awayWithdrawn{false};
    // Keeps a departure told and a catch-up's or an index's news of the folder from crossing.
    Platform::Mutex m_presenceMutex ACQUIRED_BEFORE(m_coordinatorMutex);
    // Counts the departures told; written under m_presenceMutex.
    std::atomic<std::uint64_t> m_departuresTold{0};
    // What the user was told of counted files not at their paths; empty when nothing is.
    Platform::Mutex m_toldMissingMutex;
    QString m_toldMissing GUARDED_BY(m_toldMissingMutex);
    // What the user was told of a folder at the capture folder's path that holds none of
    // the files counted in it, until one holds them again; empty when nothing is told.
    Platform::Mutex m_toldHoldsNoneMutex;
    QString m_toldHoldsNone GUARDED_BY(m_toldHoldsNoneMutex);
    // The catch-ups owed to capture folders watched before in this session, by folder:
    // what happened in one since its watch ended is caught up with when it is chosen again.
    // Kept in the rebuild's write.
    Platform::Mutex m_owedCatchUpsMutex;
    QHash<QString, CatchUpRequest> m_owedCatchUps GUARDED_BY(m_owedCatchUpsMutex);
    // The live-folders setting the last build of the shot-folder cache ran with; -1
    // before the first. Written by the rebuild (a task or the caller), read on main.
    std::atomic<int> m_shotLocationCacheLiveFolders{-1};
    // Opened from a file: the capture folder may have changed since it was saved. Taken
    // by the first rebuild that knows the location, whichever thread runs it.
    std::atomic<bool> m_catchUpOnFirstLocation{false};
    // What the document owed when it was last saved on this machine, for that rebuild.
    std::optional<QDateTime> m_owedWhenOpened GUARDED_BY(m_owedCatchUpsMutex);
    // The watcher is held for a close (holdForClosing()).
    bool m_heldForClosing GUARDED_BY(Platform::mainThread) = false;
    // Read again from its file by Revert to Saved rather than opened: written on main,
    // read by that rebuild.
    std::atomic<bool> m_openedByRevert{false};
};

// The watcher of the document's capture folder for the monitor, not started; nullptr
// when the settings hold no resolved capture folder or the stream cannot be made.
// The count of files not yet written goes to the monitor. With the watcher it replaces,
// the new one takes over its stream where it can (see StorageCoordinator::create()).
// `documentName` is the base name of the document file the settings were read for.
std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 CaptureFolderMonitor& monitor,
                                                                 const std::optional<QString>& documentName,
                                                                 StorageCoordinator* predecessor = nullptr);
// The same over `folder`; with `awaySince`, the folder is away and only looked for (see
// StorageCoordinator::Options::awaySince).
std::shared_ptr<StorageCoordinator>
makeCaptureFolderCoordinator(const QUrl& folder, const Keelstone::DocumentSettings& settings,
                             CaptureFolderMonitor& monitor, const std::optional<QString>& documentName,
                             StorageCoordinator* predecessor,
                             std::optional<QDateTime> awaySince = std::nullopt);

} // namespace Tessery
