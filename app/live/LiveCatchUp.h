#pragma once

#include "app/live/CatchUpRequest.h"
#include "app/live/CountedFolder.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/LiveWork.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

struct CaptureFolderComparison;
struct StoredFiles;
class CatchUpRun;
struct LiveEventPlan;
class LiveWriteRetry;

// The comparisons of a watcher's capture folder with the stored files: the catch-up
// asked for (on opening, or to record the files whose writes failed), walked in a task
// while live events go on, whose files the event loop then writes in batches between
// theirs (see CatchUpRun), and the rescan after lost events, whose files the loop writes
// before it takes the next events. It finds the work; the loop (liveLoop) writes it.
class LiveCatchUp {
public:
    // Told (on a comparison's task, or on the loop for a rescan) what a comparison left
    // out: the folders and files whose stored files stay.
    using SkippedHandler = std::function<void(const QString& message, const QString& reason)>;
    // Told (on the loop) that the catch-up asked for has written all it found.
    using CaughtUpHandler = std::function<void(const CatchUpRequest& request)>;
    // Told (on a comparison's task, or on the loop for a rescan) what a comparison found
    // of the folder against the stored files, for the catch-up `request`.
    using CheckedHandler = std::function<void(const CatchUpRequest& request, const FolderCheck& check)>;
    // Whether the folder watched is no longer at its path (any thread): a walk that fails
    // once it went is news of its departure, which its presence tells.
    using FolderAway = std::function<bool()>;

    // `folderName` names the capture folder in the log; `captureFolderPath` ends with "/";
    // `testFolderName` names the folder the indexer leaves out. A catch-up ends at its
    // next file once `stopping` is set (monitoring stops).
    LiveCatchUp(QString folderName, QString captureFolderPath, std::optional<QString> testFolderName,
                bool shotlistUpdates, Platform::Sql::DatabaseQueue& dbQueue, const LiveWriteRetry& retry,
                const std::atomic<bool>& stopping, std::shared_ptr<CountedFolder> countedFolder = nullptr);
    // Waits for the task of a comparison that runs.
    ~LiveCatchUp();

    LiveCatchUp(const LiveCatchUp&) = delete;
    LiveCatchUp& operator=(const LiveCatchUp&) = delete;

    // Set before the stream starts.
    void setSkippedHandler(SkippedHandler handler) { m_onSkipped = std::move(handler); }
    void setCaughtUpHandler(CaughtUpHandler handler) { m_onCaughtUp = std::move(handler); }
    void setCheckedHandler(CheckedHandler handler) { m_onChecked = std::move(handler); }
    void setFolderAway(FolderAway away) { m_folderAway = std::move(away); }

    // Asks for a catch-up (see StorageCoordinator::catchUp()); the event loop starts it on
    // its next turn (see LiveEventLoop::askCatchUp()). One not yet ended that begins
    // earlier is met with it. Any thread, as are the three below.
    void ask(std::optional<QDateTime> since, CatchUpRequest::Cause cause = CatchUpRequest::Cause::opening,
             std::optional<std::int64_t> countedUpTo = std::nullopt, bool inDoubt = false) EXCLUDES(m_mutex);
    // Keeps a catch-up owed without starting it (the folder is away, or capture files are
    // left alone): the watcher that replaces this one carries it on.
    void owe(const CatchUpRequest& request) EXCLUDES(m_mutex);
    // The folder was counted anew: every stored file is evidence of it again, and what
    // arrives in it is counted.
    void forgetEvidence() EXCLUDES(m_mutex);
    // The user's word: the folder watched, `identity`, is the one to count, proven or not.
    // It is recorded as the folder counted in, every stored file is evidence of it, and
    // the catch-up owed, asked for again, adds and reads again what it holds. Gives the
    // catch-up to ask for. Any thread.
    CatchUpRequest countAtTheUsersWord(const std::optional<Platform::FolderIdentity>& identity)
        EXCLUDES(m_mutex);
    // Whether the folder is another than the one the files were counted in, as the
    // comparison of a catch-up in doubt found it: nothing that arrives in it is counted,
    // until it is counted anew. Any thread.
    bool folderForeign() const { return m_foreign.load(); }
    // Whether the files that arrive wait for the comparison of a catch-up in doubt, which
    // decides whether they are counted (see CatchUpRequest::inDoubt).
    bool holdsArrivals() const REQUIRES(liveLoop) { return m_deciding && !m_stopping; }
    // The catch-up asked for and not yet ended, or the one that finds the files whose
    // writes failed.
    std::optional<CatchUpRequest> unfinished() const EXCLUDES(m_mutex);
    // Where the catch-up asked for and not yet ended begins: a write that fails while it
    // runs leaves its files to be compared again as well.
    std::optional<QDateTime> unfinishedSince() const EXCLUDES(m_mutex);

    // Whether a catch-up is asked for or runs.
    bool catchingUp() const EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // The files the running catch-up found and has not yet written.
    int filesToWrite() const REQUIRES(liveLoop);
    // How long the event loop may wait for events: not at all while a catch-up has files
    // to write or one asked for can begin, else until the next retry of failed writes.
    std::optional<std::chrono::milliseconds> idleWait() const EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Starts the comparison of a catch-up asked for, if none runs (its task calls `wake`
    // once it has compared), and takes in a comparison its task has made.
    void catchUpIfAsked(const std::function<void()>& wake) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Adds the next batch of the running catch-up's files to `work`, and tells whether it
    // has files to write: then filesWritten() follows the batch. Ends it when monitoring
    // stopped, leaving it unfinished.
    bool takeFiles(std::deque<LiveWork>& work) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // The batch wrote the first `written` files taken; the catch-up ends after its last.
    void filesWritten(std::size_t written) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // The event loop ends: a running catch-up is given up with monitoring, and the
    // watcher that takes over starts it again.
    void ended() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Notes what a live event settles for a catch-up that runs (see LiveEventPlan).
    void noteLiveEvent(const LiveEventPlan& plan) REQUIRES(liveLoop);
    // The watch of the folder ended: a catch-up that runs leaves it owed.
    void noteFolderLost() REQUIRES(liveLoop);

    // The work of a rescan: the RAW files not yet stored added (`files` of them), then the
    // existence of every cached shot folder refreshed. Stored files that are gone stay.
    struct Rescan {
        std::deque<LiveWork> work;
        int files = 0;
    };
    Rescan rescanWork() REQUIRES(liveLoop);

private:
    // Ends the running catch-up: `finished` when it wrote everything it found.
    void endCatchUp(bool finished) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // How long the event loop may wait for events before the next retry is due.
    std::optional<std::chrono::milliseconds> untilWriteRetry() const REQUIRES(liveLoop);
    // The id of the capture file stored last; 0 when none is.
    std::int64_t lastCounted();
    // The path and size of every capture file stored up to the one of id `before`, those
    // after the one of id `evidence` no evidence of the folder.
    StoredFiles storedFiles(std::int64_t before, std::int64_t evidence);
    // Tells the handlers what a comparison found of the folder and what it left out.
    void tellChecked(const CatchUpRequest& request, const CaptureFolderComparison& comparison,
                     std::int64_t countedUpTo);
    // The files a comparison for `request` is made with, read on the loop before any event
    // of this turn is written: those stored up to the first id it gives, and of them those
    // up to the second evidence of the folder.
    std::pair<std::int64_t, std::int64_t> evidenceFor(const CatchUpRequest& request) REQUIRES(liveLoop);
    // How the folder at the path stands against the one the rows were counted in; none
    // when the watcher holds no record of it. Blocks on the disk (a comparison's task).
    std::optional<CountedFolder::Proof> proveFolder() const;
    // A comparison of a folder not proven the one counted in adds and reads again
    // nothing, and says how much it would have; one that holds the stored files where
    // nothing was recorded records the folder as the one counted in.
    void holdToProof(CaptureFolderComparison& comparison,
                     const std::optional<CountedFolder::Proof>& proof) const;
    // Tells the handler that the capture folder could not be walked, when that is why a
    // comparison failed: nothing was changed. Not when the folder is away: its departure
    // is the news.
    void tellWalkFailed(const std::exception& error) const;

    QString m_folderName;
    QString m_captureFolderPath; // ends with "/"
    std::optional<QString> m_testFolderName;
    bool m_shotlistUpdates;
    Platform::Sql::DatabaseQueue& m_dbQueue;
    const LiveWriteRetry& m_retry;
    // The watcher's (see StorageCoordinator::m_stopping): read by the loop and by a
    // comparison's task.
    const std::atomic<bool>& m_stopping;
    SkippedHandler m_onSkipped;
    CaughtUpHandler m_onCaughtUp;
    CheckedHandler m_onChecked;
    FolderAway m_folderAway;
    // The folder the rows were counted in; none: every folder is taken for it.
    std::shared_ptr<CountedFolder> m_countedFolder;
    // Taken under the loop's sign lock, which names it in its order.
    friend class LiveEventLoop;
    mutable Platform::Mutex m_mutex;
    // Taken by the event loop before its next group: a request made before monitoring
    // starts is met as soon as the loop runs.
    std::optional<CatchUpRequest> m_request GUARDED_BY(m_mutex);
    std::optional<CatchUpRequest> m_unfinished GUARDED_BY(m_mutex);
    // The catch-up that runs.
    std::unique_ptr<CatchUpRun> m_run GUARDED_BY(liveLoop);
    // The catch-up that runs is in doubt and has not yet compared the folder.
    bool m_deciding GUARDED_BY(liveLoop) = false;
    // Written by a comparison's task (or the loop for a rescan) and by a count anew; read
    // by the loop as it writes events.
    std::atomic<bool> m_foreign{false};
    // The user said to count the folder watched: no comparison holds it to proof. Set by
    // the task that takes the answer, read by a comparison's task.
    std::atomic<bool> m_countedAtTheUsersWord{false};
};

} // namespace Tessery
