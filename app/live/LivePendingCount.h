#pragma once

#include "app/live/LiveClock.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/LiveWork.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace Tessery {

// What a watcher has still to write, told to its handler as it changes: the RAW files
// whose events (of the file, its XMP sidecar or its settings file) were received and
// not yet written, a file with its sidecars once however many events it brings; the
// files a catch-up (or a rescan) has found and not yet written; and whether a catch-up
// runs. Only the event loop changes them, and every change is told: on its own thread
// (liveLoop) as it writes, and where a request reaches it first, the stream's thread for
// events received and any thread for a catch-up asked for (see LiveEventLoop). The
// counts are read on any thread. Each change posts its report under a lock that nothing
// else is taken under; the handler is told outside every lock of the live writer, in the
// order the reports were posted, by one thread at a time.
class LivePendingCount {
public:
    using Handler = std::function<void(int pending, bool catchingUp)>;

    // Moments are told by `clock`.
    explicit LivePendingCount(const LiveClock& clock = LiveClock::steady());

    // Set before the stream starts.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Ends the reports: a watcher told to stop is being replaced, and the one that takes
    // over reports from then on, so a catch-up given up on the way must not take the sign
    // down between.
    void silence() { m_silenced = true; }

    int files() const { return m_waitingFileCount + m_catchUpPending; }
    bool catchingUp() const { return m_catchingUp; }
    // Events received and not yet written.
    int events() const { return m_pending; }
    // When the events waiting now began to wait.
    QDateTime waitingSince() const;

    // Events received (planned), on the stream's thread: their RAW files are counted as waiting,
    // and the first of a backlog starts its wait.
    void noteReceived(const std::vector<LiveWork>& events) EXCLUDES(m_waitingMutex, m_reportMutex);
    // Events received and not taken in after all (the loop's channel closed), on the
    // stream's thread.
    void noteRefused(const std::vector<LiveWork>& events) EXCLUDES(m_waitingMutex, m_reportMutex);
    // Events written.
    void noteWritten(const std::vector<LiveWork>& events) EXCLUDES(m_waitingMutex, m_reportMutex)
        REQUIRES(liveLoop);
    // Drops every event and waiting file (the document is going).
    void dropEvents() EXCLUDES(m_waitingMutex, m_reportMutex) REQUIRES(liveLoop);
    // A catch-up asked for, on the asking thread: the sign goes up before the loop begins
    // it. Told by the next deliver(), which the caller makes once it holds no lock.
    void setCatchingUp(bool catchingUp) EXCLUDES(m_reportMutex);
    // The files the catch-up (and a rescan) have still to write, and whether one runs.
    // Told by the next deliver(), as setCatchingUp() is.
    void setCatchUp(int files, bool catchingUp) EXCLUDES(m_reportMutex) REQUIRES(liveLoop);
    // Tells the handler the reports posted and not yet told, in order; a report posted
    // while another thread tells them is told by that thread. Called holding no lock.
    void deliver() EXCLUDES(m_reportMutex);

private:
    // Takes `events` off the count (written or refused).
    void noteGone(const std::vector<LiveWork>& events) EXCLUDES(m_waitingMutex, m_reportMutex);
    // Counts the RAW files of `events` as waiting (`change` 1) or written (-1).
    void noteWaitingFiles(const std::vector<LiveWork>& events, int change) EXCLUDES(m_waitingMutex);
    // Posts the count and whether a catch-up runs, in the order they change.
    void post() EXCLUDES(m_reportMutex);

    // Written on the stream's thread (received, refused) and the loop (written, dropped);
    // read on any thread.
    std::atomic<int> m_pending{0};
    // The events not yet written of each waiting RAW file (by its path without extension).
    Platform::Mutex m_waitingMutex;
    QHash<QString, int> m_waitingFiles GUARDED_BY(m_waitingMutex);
    // The size of m_waitingFiles, written under its mutex; read on any thread.
    std::atomic<int> m_waitingFileCount{0};
    // Written by the loop; read on any thread.
    std::atomic<int> m_catchUpPending{0};
    // Written by the loop and by the thread asking for a catch-up; read on any thread.
    std::atomic<bool> m_catchingUp{false};
    const LiveClock& m_clock;
    // Written on the stream's thread; read by the loop and by a watcher's direct call.
    std::atomic<std::int64_t> m_waitingSinceMs{0};
    // Written by the watcher's stop (any thread); read by the threads that report.
    std::atomic<bool> m_silenced{false};
    Handler m_handler;
    // Reports leave in the order the counts change, though two threads change them; the
    // handler is told outside the lock.
    struct Report {
        int files = 0;
        bool catchingUp = false;
    };
    // Taken under the loop's sign lock, which names it in its order.
    friend class LiveEventLoop;
    Platform::Mutex m_reportMutex;
    std::deque<Report> m_reports GUARDED_BY(m_reportMutex);
    // A thread is telling the handler the reports.
    bool m_delivering GUARDED_BY(m_reportMutex) = false;
};

} // namespace Tessery
