#pragma once

#include "app/live/CatchUpRequest.h"
#include "app/live/LiveBatchOutcome.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWork.h"
#include "foundation/file_stream/FSEvent.h"
#include "foundation/file_stream/FileSystemStream.h"
#include "platform/concurrency/AsyncChannel.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Tessery {

class LiveBatchWriter;
class LiveCatchUp;
class LiveReadAhead;
class LiveClock;
class LiveFolderPresence;
class LivePendingCount;
class LiveWriteRetry;

// The thread of a watcher that takes the stream's event groups in and writes them in
// batches (see LiveBatchWriter): the events that arrive close together (within
// `batchWindow`, or queued while the last ones were written) go into one batch, in
// order, with the reads they will make started ahead (see LiveReadAhead). Between its
// batches of events it writes a rescan's files after lost events and the next batch of
// a catch-up's, looks whether the folder is still there, and hands every batch's outcome
// to the retry of failed writes, asking for the catch-up that records what failed once
// it is due. It alone changes what the watcher counts as pending (see LivePendingCount).
// Its thread plays liveLoop; what it is asked for from other threads is marked so.
class LiveEventLoop {
public:
    // A loop that has not begun; with `predecessorDrained` it handles its first events
    // only once the loop it follows has ended. Its events are planned for the watcher of
    // `scope`; waits and limits are measured by `clock`.
    LiveEventLoop(LiveBatchWriter& writer, LiveCatchUp& catchUp, LiveFolderPresence& presence,
                  LivePendingCount& pending, LiveWriteRetry& retry, const std::atomic<bool>& stopping,
                  LiveEventScope scope, const LiveClock& clock,
                  std::shared_future<void> predecessorDrained = {});
    // Closes the channel and waits for the loop.
    ~LiveEventLoop() EXCLUDES(liveLoop);

    LiveEventLoop(const LiveEventLoop&) = delete;
    LiveEventLoop& operator=(const LiveEventLoop&) = delete;

    void start();
    // Ended once the loop has: for the loop of the watcher that takes the stream over.
    // Asked for once.
    std::shared_future<void> drained() { return m_drained.get_future().share(); }

    // Takes a group in from the stream (on its thread), counted as pending.
    void receive(const Driftwatch::EventGroup& group);
    // Asks the catch-up for a catch-up (any thread, as are the three below): the sign goes
    // up now, and the loop begins it on its next turn.
    void askCatchUp(std::optional<QDateTime> since, CatchUpRequest::Cause cause,
                    std::optional<std::int64_t> countedUpTo = std::nullopt, bool inDoubt = false)
        EXCLUDES(m_signMutex);
    // Wakes the loop for a turn, behind the groups already queued.
    void wake();
    // Groups already queued are still handled, then the loop ends.
    void close();
    // Drops the groups not yet written: the loop ends after the transaction it is writing.
    void cancel();
    // Waits for the loop to end: never on a loop.
    void join() EXCLUDES(liveLoop);

    // Has the loop write `work` in batches of its own on its next turn (a watcher's direct
    // calls), with the rescan an event of it asks for, and waits for the outcome, which the
    // loop hands to the retry as it does its own. Never on a loop (it waits for one). Once
    // the loop has ended, its role is free: the caller plays it, one caller at a time.
    LiveBatchOutcome writeNow(std::deque<LiveWork> work) EXCLUDES(liveLoop, m_lateMutex);

private:
    using Group = std::vector<LiveWork>;

    void run();
    // How long the loop may wait for events now; nullopt for as long as it takes.
    std::optional<std::chrono::milliseconds> idleWait() const REQUIRES(liveLoop);
    // Writes one batch from the front of `work` (see LiveBatchWriter::write()), tells the
    // catch-up and the folder's presence what its live events settled, and hands its
    // outcome to the retry.
    LiveBatchOutcome writeBatch(const std::deque<LiveWork>& work, LiveReadAhead* reads = nullptr,
                                const std::function<bool()>& stop = {}) REQUIRES(liveLoop);
    // Writes the whole of `work`, batch after batch; `before` is told before each batch how
    // many items were written so far.
    LiveBatchOutcome writeAll(std::deque<LiveWork> work,
                              const std::function<void(std::size_t written)>& before = {}) REQUIRES(liveLoop);
    // Writes events from the front of `events` in one batch and drops them.
    LiveBatchOutcome writeEvents(std::deque<LiveWork>& events) REQUIRES(liveLoop);
    // Walks the folder after lost events and writes what it found.
    LiveBatchOutcome rescan() EXCLUDES(m_signMutex) REQUIRES(liveLoop);
    // Writes the direct calls' work queued so far, telling each caller its outcome; the
    // `last` time, as the loop ends, later calls are refused.
    LiveBatchOutcome writeDirect(bool last = false) EXCLUDES(m_directMutex, m_signMutex) REQUIRES(liveLoop);
    // Writes the next batch of a running catch-up's files.
    LiveBatchOutcome writeCatchUpBatch() EXCLUDES(m_signMutex) REQUIRES(liveLoop);
    // Hands a batch's storage failure to the retry.
    void note(const LiveBatchOutcome& outcome) REQUIRES(liveLoop);
    // Asks for the catch-up that records what failed once its retry is due, or at once
    // after a turn whose writes worked.
    void retryFailedWrites(const LiveBatchOutcome& turn) EXCLUDES(m_signMutex) REQUIRES(liveLoop);
    // Shows the catch-up's files still to write (with a rescan's) and whether one runs.
    void showCatchUp(int rescanFiles = 0, bool rescanning = false) EXCLUDES(m_signMutex) REQUIRES(liveLoop);

    LiveBatchWriter& m_writer;
    LiveCatchUp& m_catchUp;
    LiveFolderPresence& m_presence;
    LivePendingCount& m_pending;
    LiveWriteRetry& m_retry;
    // The watcher's (see StorageCoordinator::m_stopping): read by the loop.
    const std::atomic<bool>& m_stopping;
    // The watcher its events are planned for (see LiveEventPlan).
    LiveEventScope m_scope;
    const LiveClock& m_clock;
    // A catch-up asked for on another thread and the loop's own look at the catch-up
    // change the sign in turn: one that went up is not taken down by a look before it.
    // Taken over the catch-up's request lock and the count's report lock.
    Platform::Mutex m_signMutex ACQUIRED_BEFORE(LiveCatchUp::m_mutex, LivePendingCount::m_reportMutex);
    // The groups received, each event planned as it came (see LiveWork); an empty one wakes
    // the loop.
    std::shared_ptr<Platform::AsyncChannel<Group>> m_groups;
    // The direct calls waiting for the loop to write their work, as LevelDB's writers
    // queue for the one that writes: the loop's role has one holder.
    struct Direct {
        std::deque<LiveWork> work;
        std::promise<LiveBatchOutcome> outcome;
    };
    Platform::Mutex m_directMutex;
    std::deque<Direct> m_direct GUARDED_BY(m_directMutex);
    bool m_ended GUARDED_BY(m_directMutex) = false;
    // Lets one direct call at a time play the loop's role once the loop has ended.
    Platform::Mutex m_lateMutex;
    // Set however the loop ends, for a successor waiting on it.
    std::promise<void> m_drained;
    std::shared_future<void> m_predecessorDrained GUARDED_BY(liveLoop);
    std::thread m_thread;
};

} // namespace Tessery
