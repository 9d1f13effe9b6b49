#pragma once

#include "app/live/LiveClock.h"
#include "app/live/LiveLoopRole.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace Platform::Sql {
class DatabaseError;
}

namespace Tessery {

// The writes a watcher could not make because the disk beneath the document is full or
// failing: since when files may be missing, and when a catch-up is to record them. The
// handler hears of the first failure and of the catch-up that recorded everything.
// The event loop hands it the outcome of each batch (see LiveBatchOutcome); its schedule
// is the loop's (liveLoop), and what failed since when is told to any thread.
class LiveWriteRetry {
public:
    using Handler = std::function<void(const Platform::Sql::DatabaseError* error)>;
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval{2000};
    static constexpr std::chrono::milliseconds longest{60000};

    // `folderName` names the capture folder in the log.
    explicit LiveWriteRetry(QString folderName, const LiveClock& clock = LiveClock::steady());

    // Set before the stream starts.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Notes a write that failed for want of space or with a disk error (any other is
    // not noted): the files waiting since `waitingSince`, or since an unfinished
    // catch-up's `catchUpSince` when that is earlier, are to be compared again.
    void noteFailure(const Platform::Sql::DatabaseError& error, const QDateTime& waitingSince,
                     const std::optional<QDateTime>& catchUpSince) EXCLUDES(m_mutex);
    // Whether files failed to be written and no catch-up has recorded them yet.
    bool failed() const EXCLUDES(m_mutex);
    std::optional<QDateTime> failedSince() const EXCLUDES(m_mutex);

    // How long the event loop may wait for events before the next retry is due; none
    // when nothing failed.
    std::optional<std::chrono::milliseconds> untilRetry() const EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Called once no catch-up is asked for or runs: after the recovering one ended without
    // a failure, tells the handler; else the start of the catch-up to ask for, once its
    // retry is due (doubling the wait up to `longest`) or at once after a write worked.
    std::optional<QDateTime> due(bool writeWorked) EXCLUDES(m_mutex) REQUIRES(liveLoop);

private:
    QString m_folderName;
    const LiveClock& m_clock;
    Handler m_handler;
    mutable Platform::Mutex m_mutex;
    std::optional<QDateTime> m_failedSince GUARDED_BY(m_mutex);
    // Whether one failed since the recovering catch-up was asked for.
    bool m_failedAgain GUARDED_BY(m_mutex) = false;
    bool m_recovering GUARDED_BY(liveLoop) = false;
    Clock::time_point m_nextRetry GUARDED_BY(liveLoop);
    std::chrono::milliseconds m_retryInterval GUARDED_BY(liveLoop) = interval;
};

} // namespace Tessery
