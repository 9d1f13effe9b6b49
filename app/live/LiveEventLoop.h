#pragma once

#include "app/live/LiveEventPlan.h"
#include "foundation/file_stream/FSEvent.h"
#include "foundation/file_stream/FileSystemStream.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace Tessery {

class LivePendingCount;
class LiveTransaction;
class LiveWriteRetry;

// The thread of a watcher that takes the stream's event groups in and writes them in
// batches: the events that arrive close together (within `batchWindow`, or queued while
// the last ones were written) go into one transaction (see LiveTransaction), in order,
// with the reads they will make started ahead (see LiveReadAhead), until the batch is
// full or its time is spent. A rescan after lost events takes a turn of its own.
class LiveEventLoop {
public:
    // What the loop does besides writing events, each called on its thread.
    class Owner {
    public:
        // How long the loop may wait for events now; nullopt for as long as it takes.
        virtual std::optional<std::chrono::milliseconds> idleWait() = 0;
        // Before each turn's batch, whether or not events came.
        virtual void beforeBatch() = 0;
        // Writes one event; a batch's events run inside its transaction.
        virtual void handleEvent(const Driftwatch::FSEvent& event) = 0;
        // A batch's transaction failed.
        virtual void noteWriteFailure(const std::exception& error) = 0;
        // After each turn: `writeWorked` when events were written without a storage failure.
        virtual void afterBatch(bool writeWorked) = 0;
        // The loop ends.
        virtual void ended() = 0;

    protected:
        ~Owner() = default;
    };

    // A loop that has not begun; with `predecessorDrained` it handles its first events
    // only once the loop it follows has ended.
    LiveEventLoop(Owner& owner, LiveTransaction& transaction, LivePendingCount& pending,
                  const LiveWriteRetry& retry, LiveEventScope scope,
                  std::shared_future<void> predecessorDrained = {});
    // Closes the channel and waits for the loop.
    ~LiveEventLoop();

    LiveEventLoop(const LiveEventLoop&) = delete;
    LiveEventLoop& operator=(const LiveEventLoop&) = delete;

    void start();
    // Ended once the loop has: for the loop of the watcher that takes the stream over.
    // Asked for once.
    std::shared_future<void> drained() { return m_drained.get_future().share(); }

    // Takes a group in from the stream (on its thread), counted as pending.
    void receive(const Driftwatch::EventGroup& group);
    // Wakes the loop for a turn, behind the groups already queued.
    void wake();
    // Groups already queued are still handled, then the loop ends.
    void close();
    // Drops the groups not yet written: the loop ends after the transaction it is writing.
    void cancel();
    void join();

private:
    void run();
    // Writes events from the front of `events` in one transaction and returns how many
    // it took; a rescan takes a turn of its own.
    std::size_t handleBatch(std::deque<Driftwatch::FSEvent>& events);

    Owner& m_owner;
    LiveTransaction& m_transaction;
    LivePendingCount& m_pending;
    const LiveWriteRetry& m_retry;
    // The watcher its events are planned for (see LiveEventPlan).
    LiveEventScope m_scope;
    std::shared_ptr<Driftwatch::FileSystemStream::EventGroupSequence> m_groups;
    // Set however the loop ends, for a successor waiting on it.
    std::promise<void> m_drained;
    std::shared_future<void> m_predecessorDrained;
    std::thread m_thread;
};

} // namespace Tessery
