#pragma once

#include "app/live/CatchUpRequest.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Tessery {

struct CaptureFolderComparison;
class CatchUpRun;
class LivePendingCount;
struct LiveEventPlan;
class LiveTransaction;
class LiveWriteRetry;

// The comparisons of a watcher's capture folder with the stored files: the catch-up
// asked for (on opening, or to record the files whose writes failed), walked in a task
// while live events go on and written in batches between theirs (see CatchUpRun), and
// the rescan after lost events, which takes a turn of the event loop of its own. Asked
// for and queried on any thread; the rest runs on the event loop.
class LiveCatchUp {
public:
    // What the catch-up asks of its watcher.
    class Owner {
    public:
        // The writes of a file the comparison found, as a live event makes them.
        virtual void addFile(const QUrl& url) = 0;
        virtual void removeFile(const QUrl& url) = 0;
        virtual void updateMetadata(const QUrl& url) = 0;
        virtual void updateShotFolder(const QUrl& url) = 0;
        // Whether monitoring stops: a catch-up ends at its next file (any thread).
        virtual bool stopping() const = 0;
        // Wakes the event loop for a turn, behind the groups already queued (any thread).
        virtual void wakeLoop() = 0;

    protected:
        ~Owner() = default;
    };
    // Told (on any thread) what a comparison left out: the folders and files whose
    // stored files stay, or a capture folder found empty whose stored files all stay.
    using SkippedHandler = std::function<void(const QString& message, const QString& reason)>;
    // Told (on the event loop) that the catch-up asked for has written all it found.
    using CaughtUpHandler = std::function<void(const CatchUpRequest& request)>;

    // `folderName` names the capture folder in the log; `captureFolderPath` ends with "/";
    // `testFolderName` names the folder the indexer leaves out.
    LiveCatchUp(Owner& owner, QString folderName, QString captureFolderPath,
                std::optional<QString> testFolderName, bool shotlistUpdates, LiveTransaction& transaction,
                LivePendingCount& pending, LiveWriteRetry& retry);
    // Waits for the task of a comparison that runs.
    ~LiveCatchUp();

    LiveCatchUp(const LiveCatchUp&) = delete;
    LiveCatchUp& operator=(const LiveCatchUp&) = delete;

    // Set before the stream starts.
    void setSkippedHandler(SkippedHandler handler) { m_onSkipped = std::move(handler); }
    void setCaughtUpHandler(CaughtUpHandler handler) { m_onCaughtUp = std::move(handler); }

    // Asks for a catch-up (see StorageCoordinator::catchUp()); the event loop starts it on
    // its next turn. Any thread.
    void ask(std::optional<QDateTime> since, CatchUpRequest::Cause cause = CatchUpRequest::Cause::opening)
        EXCLUDES(m_mutex);
    // The catch-up asked for and not yet ended, or the one that finds the files whose
    // writes failed. Any thread.
    std::optional<CatchUpRequest> unfinished() const EXCLUDES(m_mutex);
    // Notes a write that failed for want of space or with a disk error, and when the files
    // waiting since then must be compared again. Any thread.
    void noteWriteFailure(const std::exception& error) EXCLUDES(m_mutex);

    // How long the event loop may wait for events: not at all while a catch-up has files
    // to write, else until the next retry of failed writes.
    std::optional<std::chrono::milliseconds> idleWait() const;
    // Starts the comparison of a catch-up asked for since the last turn of the event
    // loop, if none runs, and takes in a comparison its task has made.
    void catchUpIfAsked() EXCLUDES(m_mutex);
    // Writes the next batch of the running catch-up's files, and ends it after its
    // last (or when monitoring stopped, leaving it unfinished).
    void writeCatchUpBatch() EXCLUDES(m_mutex);
    // Asks for the catch-up that records what failed, once its retry is due (or at once
    // after a write worked); tells the handler once one has ended without a failure.
    void retryFailedWrites(bool writeWorked) EXCLUDES(m_mutex);
    // The event loop ends: a running catch-up is given up with monitoring, and the
    // watcher that takes over starts it again.
    void ended() EXCLUDES(m_mutex);
    // Notes what a live event settles for a catch-up that runs (see LiveEventPlan).
    void noteLiveEvent(const LiveEventPlan& plan);
    // After the service lost events: adds the RAW files not yet stored, removes the
    // stored ones that are gone and refreshes the existence of every cached shot folder.
    void rescan() EXCLUDES(m_mutex);

private:
    // Ends the running catch-up: `finished` when it wrote everything it found.
    void endCatchUp(bool finished) EXCLUDES(m_mutex);
    // How long the event loop may wait for events before the next retry is due.
    std::optional<std::chrono::milliseconds> untilWriteRetry() const;
    // The path and size of every stored capture file.
    QHash<QString, std::int64_t> storedSizes();
    // The comparison of rescan(): adds and removes files.
    void reconcile() EXCLUDES(m_mutex);
    // Tells the handler what a comparison left out, if anything, and that it found an
    // empty folder where stored files were.
    void tellSkipped(const CaptureFolderComparison& comparison) const;
    // Tells the handler that the capture folder could not be walked, when that is why a
    // comparison failed: nothing was changed.
    void tellWalkFailed(const std::exception& error) const;
    // Applies `apply` to the files at `paths` in batches as live events are written.
    void reconcileFiles(const QStringList& paths, void (Owner::*apply)(const QUrl&)) EXCLUDES(m_mutex);

    Owner& m_owner;
    QString m_folderName;
    QString m_captureFolderPath; // ends with "/"
    std::optional<QString> m_testFolderName;
    bool m_shotlistUpdates;
    LiveTransaction& m_transaction;
    // The files a catch-up has still to write, and whether one runs.
    LivePendingCount& m_pending;
    LiveWriteRetry& m_retry;
    SkippedHandler m_onSkipped;
    CaughtUpHandler m_onCaughtUp;
    mutable Platform::Mutex m_mutex;
    // Taken by the event loop before its next group: a request made before monitoring
    // starts is met as soon as the loop runs.
    std::optional<CatchUpRequest> m_request GUARDED_BY(m_mutex);
    std::optional<CatchUpRequest> m_unfinished GUARDED_BY(m_mutex);
    // The catch-up that runs, on the event loop.
    std::unique_ptr<CatchUpRun> m_run;
};

} // namespace Tessery
