#include "app/live/LiveEventLoop.h"

#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveBatchWriter.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveReadAhead.h"
#include "app/live/LiveWriteRetry.h"
#include "platform/concurrency/MutexLocker.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Tessery {

namespace {

using Limits = LiveBatchLimits;

// The reads writing the item will make, for its batch to make them ahead.
void addReads(const LiveEventPlan& plan, std::vector<LiveReadAhead::Request>& reads) {
    if (plan.valuesRead) {
        reads.push_back({LiveReadAhead::Kind::values, *plan.valuesRead});
    }
    if (plan.sidecarsRead) {
        reads.push_back({LiveReadAhead::Kind::sidecars, *plan.sidecarsRead});
    }
}

} // namespace

LiveEventLoop::LiveEventLoop(LiveBatchWriter& writer, LiveCatchUp& catchUp, LiveFolderPresence& presence,
                             LivePendingCount& pending, LiveWriteRetry& retry,
                             const std::atomic<bool>& stopping, LiveEventScope scope, const LiveClock& clock,
                             std::shared_future<void> predecessorDrained)
    : m_writer(writer)
    , m_catchUp(catchUp)
    , m_presence(presence)
    , m_pending(pending)
    , m_retry(retry)
    , m_stopping(stopping)
    , m_scope(std::move(scope))
    , m_clock(clock)
    , m_groups(std::make_shared<Platform::AsyncChannel<Group>>())
    , m_predecessorDrained(std::move(predecessorDrained)) {}

LiveEventLoop::~LiveEventLoop() {
    close();
    join();
}

void LiveEventLoop::start() {
    m_thread = std::thread([this] { run(); });
}

void LiveEventLoop::receive(const Driftwatch::EventGroup& group) {
    if (group.events.empty()) {
        return;
    }
    // Planned once, here: the count, the reads ahead and the batch take the same plan.
    Group work;
    work.reserve(group.events.size());
    for (const Driftwatch::FSEvent& event : group.events) {
        work.push_back(LiveWork::of(event, m_scope));
    }
    // Counted before it can be taken, so the count never goes below nought.
    m_pending.noteReceived(work);
    if (!m_groups->send(work)) {
        m_pending.noteRefused(work);
    }
}

void LiveEventLoop::askCatchUp(std::optional<QDateTime> since, CatchUpRequest::Cause cause,
                               std::optional<std::int64_t> countedUpTo, bool inDoubt) {
    {
        const Platform::MutexLocker lock(m_signMutex);
        m_catchUp.ask(std::move(since), cause, countedUpTo, inDoubt);
        // Up from the request on, so a watcher that takes over an unfinished catch-up
        // keeps the sign up across the change.
        m_pending.setCatchingUp(true);
    }
    // Told outside the sign's lock: the handler takes locks of its own.
    m_pending.deliver();
    // An empty group wakes the loop, behind the groups already queued.
    wake();
}

void LiveEventLoop::wake() {
    m_groups->send(Group{});
}

void LiveEventLoop::close() {
    m_groups->close();
}

void LiveEventLoop::cancel() {
    m_groups->cancel();
}

void LiveEventLoop::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::optional<std::chrono::milliseconds> LiveEventLoop::idleWait() const {
    // A watch that ended looks for its folder now and then; one that watches looks
    // whether another folder took its path.
    const std::chrono::milliseconds look = m_presence.untilLook();
    const std::optional<std::chrono::milliseconds> wait = m_catchUp.idleWait();
    return wait ? std::min(*wait, look) : look;
}

void LiveEventLoop::run() {
    const LiveLoopScope role{LiveLoopScope::Key()};
    // Set however the loop ends, for a successor waiting on it.
    struct Drained {
        std::promise<void>& drained;
        ~Drained() { drained.set_value(); }
    } drained{m_drained};
    // The events of the stream taken over follow those the predecessor received before.
    if (m_predecessorDrained.valid()) {
        m_predecessorDrained.wait();
    }
    std::deque<LiveWork> events;
    const auto take = [&](Group& group) {
        std::move(group.begin(), group.end(), std::back_inserter(events));
    };
    for (;;) {
        // Events held for a comparison in doubt wait with the next ones for its wake-up.
        const bool holding = m_catchUp.holdsArrivals();
        if (events.empty() || holding) {
            const std::optional<std::chrono::milliseconds> wait = idleWait();
            std::optional<Group> group = wait ? m_groups->next(*wait) : m_groups->next();
            if (group) {
                take(*group);
                // What comes with the first event is written with it (a catch-up's wake-up
                // brings none and waits for nothing).
                const LiveClock::time_point until = m_clock.now() + Limits::batchWindow;
                while (!holding && !events.empty() && m_clock.now() < until &&
                       events.size() < Limits::maximumBatch) {
                    auto more = m_groups->next(until - m_clock.now());
                    if (!more) {
                        break;
                    }
                    take(*more);
                }
            } else if (m_groups->isFinished() && events.empty()) {
                break;
            }
        }
        m_catchUp.catchUpIfAsked([this] { wake(); });
        showCatchUp();
        LiveBatchOutcome turn;
        bool rescanAsked = false;
        if (!events.empty() && !m_catchUp.holdsArrivals()) {
            while (events.size() < Limits::maximumBatch) {
                auto more = m_groups->next(std::chrono::milliseconds(0));
                if (!more) {
                    break;
                }
                take(*more);
            }
            const LiveBatchOutcome written = writeEvents(events);
            rescanAsked = written.rescanAsked;
            turn += written;
            if (m_groups->isCancelled()) {
                events.clear();
                m_pending.dropEvents();
                continue;
            }
        }
        // The rescan after lost events writes what it found before the next events.
        if (rescanAsked) {
            turn += rescan();
        }
        turn += writeDirect();
        turn += writeCatchUpBatch();
        retryFailedWrites(turn);
        if (!m_stopping) {
            m_presence.look();
            // Gone without the stream telling (a folder above it moved away).
            if (m_catchUp.catchingUp() && m_presence.watchEnded()) {
                m_catchUp.noteFolderLost();
            }
        }
    }
    m_catchUp.ended();
    showCatchUp();
    writeDirect(true);
}

LiveBatchOutcome LiveEventLoop::writeBatch(const std::deque<LiveWork>& work, LiveReadAhead* reads,
                                           const std::function<bool()>& stop) {
    const LiveBatchOutcome outcome = m_writer.write(work, reads, stop);
    // What the batch's live events settled, though its commit failed: the events are gone
    // either way.
    for (std::size_t index = 0; index < outcome.written; ++index) {
        const LiveWork& item = work[index];
        if (!item.live) {
            continue;
        }
        switch (item.plan.kind) {
        case LiveEventPlan::Kind::folderLost:
            m_presence.noteLost();
            m_catchUp.noteFolderLost();
            continue;
        case LiveEventPlan::Kind::add:
            m_presence.noteArrivals(1);
            break;
        case LiveEventPlan::Kind::remove:
            m_presence.noteArrivals(-1);
            break;
        default:
            break;
        }
        m_catchUp.noteLiveEvent(item.plan);
    }
    note(outcome);
    return outcome;
}

LiveBatchOutcome LiveEventLoop::writeAll(std::deque<LiveWork> work,
                                         const std::function<void(std::size_t written)>& before) {
    LiveBatchOutcome outcome;
    while (!work.empty()) {
        if (before) {
            before(outcome.written);
        }
        const LiveBatchOutcome batch = writeBatch(work);
        work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(batch.written));
        outcome += batch;
    }
    return outcome;
}

LiveBatchOutcome LiveEventLoop::writeEvents(std::deque<LiveWork>& events) {
    // Nothing that arrives in a folder found to be another is counted: its events keep only
    // the shot folders' existence, as with shotlist updates off.
    const bool foreign = m_scope.shotlistUpdates && m_catchUp.folderForeign();
    const LiveEventScope uncounted{m_scope.captureFolderPath, false};
    std::vector<LiveReadAhead::Request> reads;
    for (std::size_t index = 0; index < std::min(events.size(), Limits::maximumBatch); ++index) {
        LiveWork& item = events[index];
        if (foreign && item.live) {
            item.plan = LiveEventPlan::of(item.event, uncounted);
        }
        addReads(item.plan, reads);
    }
    LiveReadAhead readAhead(reads, LiveReadAhead::helperCount());
    const LiveBatchOutcome outcome =
        writeBatch(events, &readAhead, [this] { return m_groups->isCancelled(); });
    // Counted down once the batch is committed, with the events.
    Group written;
    written.reserve(outcome.written);
    for (std::size_t index = 0; index < outcome.written; ++index) {
        written.push_back(std::move(events.front()));
        events.pop_front();
    }
    m_pending.noteWritten(written);
    return outcome;
}

LiveBatchOutcome LiveEventLoop::writeCatchUpBatch() {
    std::deque<LiveWork> files;
    LiveBatchOutcome outcome;
    if (m_catchUp.takeFiles(files)) {
        outcome = writeBatch(files, nullptr, [this] { return m_stopping.load(); });
        m_catchUp.filesWritten(outcome.written);
    }
    showCatchUp();
    return outcome;
}

LiveBatchOutcome LiveEventLoop::rescan() {
    // The sign is up while the folder is walked and what it found is written.
    showCatchUp(0, m_scope.shotlistUpdates);
    LiveCatchUp::Rescan rescan = m_catchUp.rescanWork();
    // A rescan finishes though monitoring stops, as the events it stands for would have
    // been handled.
    const LiveBatchOutcome outcome = writeAll(std::move(rescan.work), [&](std::size_t written) {
        liveLoop.assertCurrent();
        showCatchUp(std::max(0, rescan.files - static_cast<int>(written)), m_scope.shotlistUpdates);
    });
    showCatchUp();
    return outcome;
}

LiveBatchOutcome LiveEventLoop::writeNow(std::deque<LiveWork> work) {
    std::future<LiveBatchOutcome> outcome;
    {
        const Platform::MutexLocker lock(m_directMutex);
        if (!m_ended) {
            m_direct.push_back({std::move(work), {}});
            outcome = m_direct.back().outcome.get_future();
        }
    }
    if (outcome.valid()) {
        wake();
        return outcome.get();
    }
    const Platform::MutexLocker late(m_lateMutex);
    const LiveLoopScope role{LiveLoopScope::Key()};
    LiveBatchOutcome written = writeAll(std::move(work));
    if (written.rescanAsked) {
        written += rescan();
    }
    return written;
}

LiveBatchOutcome LiveEventLoop::writeDirect(bool last) {
    LiveBatchOutcome turn;
    for (;;) {
        Direct next;
        {
            const Platform::MutexLocker lock(m_directMutex);
            if (m_direct.empty()) {
                m_ended = last;
                return turn;
            }
            next = std::move(m_direct.front());
            m_direct.pop_front();
        }
        LiveBatchOutcome outcome = writeAll(std::move(next.work));
        // A rescan an event of it asked for is written before the caller hears.
        if (outcome.rescanAsked) {
            outcome += rescan();
        }
        turn += outcome;
        next.outcome.set_value(std::move(outcome));
    }
}

void LiveEventLoop::note(const LiveBatchOutcome& outcome) {
    if (outcome.storageFailure) {
        m_retry.noteFailure(*outcome.storageFailure, m_pending.waitingSince(), m_catchUp.unfinishedSince());
    }
}

void LiveEventLoop::retryFailedWrites(const LiveBatchOutcome& turn) {
    // A catch-up asked for or running finds the files as well: its end is awaited.
    if (m_stopping || !m_scope.shotlistUpdates || m_catchUp.catchingUp()) {
        return;
    }
    if (const std::optional<QDateTime> since = m_retry.due(turn.written > 0 && !turn.storageFailure)) {
        askCatchUp(since, CatchUpRequest::Cause::failedWrites);
    }
}

void LiveEventLoop::showCatchUp(int rescanFiles, bool rescanning) {
    {
        const Platform::MutexLocker lock(m_signMutex);
        m_pending.setCatchUp(m_catchUp.filesToWrite() + rescanFiles, rescanning || m_catchUp.catchingUp());
    }
    m_pending.deliver();
}

} // namespace Tessery
