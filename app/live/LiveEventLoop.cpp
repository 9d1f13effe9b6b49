#include "app/live/LiveEventLoop.h"

#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveLogger.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveReadAhead.h"
#include "app/live/LiveTransaction.h"
#include "app/live/LiveWriteRetry.h"
#include "platform/log/Logger.h"

#include <algorithm>
#include <vector>

namespace Tessery {

namespace {

using Clock = std::chrono::steady_clock;
using Limits = LiveBatchLimits;

// A rescan walks the whole folder and writes in transactions of its own.
bool needsOwnTurn(const Driftwatch::FSEvent& event, const LiveEventScope& scope) {
    return LiveEventPlan::of(event, scope).kind == LiveEventPlan::Kind::rescan;
}

// The reads handling `event` will make, for its batch to make them ahead.
void addReads(const Driftwatch::FSEvent& event, const LiveEventScope& scope,
              std::vector<LiveReadAhead::Request>& reads) {
    const LiveEventPlan plan = LiveEventPlan::of(event, scope);
    if (plan.valuesRead) {
        reads.push_back({LiveReadAhead::Kind::values, *plan.valuesRead});
    }
    if (plan.sidecarsRead) {
        reads.push_back({LiveReadAhead::Kind::sidecars, *plan.sidecarsRead});
    }
}

} // namespace

LiveEventLoop::LiveEventLoop(Owner& owner, LiveTransaction& transaction, LivePendingCount& pending,
                             const LiveWriteRetry& retry, LiveEventScope scope,
                             std::shared_future<void> predecessorDrained)
    : m_owner(owner)
    , m_transaction(transaction)
    , m_pending(pending)
    , m_retry(retry)
    , m_scope(std::move(scope))
    , m_groups(std::make_shared<Driftwatch::FileSystemStream::EventGroupSequence>())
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
    const int count = static_cast<int>(group.events.size());
    m_pending.noteArriving();
    // Counted before it can be taken, so the count never goes below nought.
    m_pending.noteWaitingFiles(group.events, 1);
    m_pending.noteEvents(count);
    if (!m_groups->send(group)) {
        m_pending.noteWaitingFiles(group.events, -1);
        m_pending.noteEvents(-count);
    }
}

void LiveEventLoop::wake() {
    m_groups->send(Driftwatch::EventGroup{});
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

void LiveEventLoop::run() {
    // Set however the loop ends, for a successor waiting on it.
    struct Drained {
        std::promise<void>& drained;
        ~Drained() { drained.set_value(); }
    } drained{m_drained};
    // The events of the stream taken over follow those the predecessor received before.
    if (m_predecessorDrained.valid()) {
        m_predecessorDrained.wait();
    }
    std::deque<Driftwatch::FSEvent> events;
    const auto take = [&](const Driftwatch::EventGroup& group) {
        events.insert(events.end(), group.events.begin(), group.events.end());
    };
    for (;;) {
        if (events.empty()) {
            const std::optional<std::chrono::milliseconds> wait = m_owner.idleWait();
            const std::optional<Driftwatch::EventGroup> group =
                wait ? m_groups->next(*wait) : m_groups->next();
            if (group) {
                take(*group);
                // What comes with the first event is written with it (a catch-up's wake-up
                // brings none and waits for nothing).
                const auto until = Clock::now() + Limits::batchWindow;
                while (!events.empty() && Clock::now() < until && events.size() < Limits::maximumBatch) {
                    const auto more = m_groups->next(until - Clock::now());
                    if (!more) {
                        break;
                    }
                    take(*more);
                }
            } else if (m_groups->isFinished()) {
                break;
            }
        }
        m_owner.beforeBatch();
        bool writeWorked = false;
        if (!events.empty()) {
            while (events.size() < Limits::maximumBatch) {
                const auto more = m_groups->next(std::chrono::milliseconds(0));
                if (!more) {
                    break;
                }
                take(*more);
            }
            const int failuresBefore = m_retry.failures();
            const std::size_t written = handleBatch(events);
            writeWorked = m_retry.failures() == failuresBefore;
            if (m_groups->isCancelled()) {
                events.clear();
                m_pending.dropEvents();
                continue;
            }
            m_pending.noteEvents(-static_cast<int>(written));
        }
        m_owner.afterBatch(writeWorked);
    }
    m_owner.ended();
}

std::size_t LiveEventLoop::handleBatch(std::deque<Driftwatch::FSEvent>& events) {
    if (needsOwnTurn(events.front(), m_scope)) {
        const Driftwatch::FSEvent event = events.front();
        events.pop_front();
        m_owner.handleEvent(event);
        m_pending.noteWaitingFiles({event}, -1);
        return 1;
    }
    std::vector<LiveReadAhead::Request> reads;
    for (std::size_t index = 0;
         index < std::min(events.size(), Limits::maximumBatch) && !needsOwnTurn(events[index], m_scope);
         ++index) {
        addReads(events[index], m_scope, reads);
    }
    LiveReadAhead readAhead(reads, LiveReadAhead::helperCount());
    const LiveTransaction::ReadingAhead reading(m_transaction, readAhead);
    std::size_t written = 0;
    std::vector<Driftwatch::FSEvent> handled;
    const auto start = Clock::now();
    try {
        m_transaction.inBatch([&] {
            while (!events.empty() && written < Limits::maximumBatch &&
                   !needsOwnTurn(events.front(), m_scope) &&
                   (written == 0 || Clock::now() - start < Limits::batchBudget) && !m_groups->isCancelled()) {
                handled.push_back(events.front());
                events.pop_front();
                ++written;
                m_owner.handleEvent(handled.back());
            }
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to write %ld file events: %s", static_cast<long>(written),
                           Platform::describe(error));
        m_owner.noteWriteFailure(error);
    }
    // Counted down once the batch is committed, with the events.
    m_pending.noteWaitingFiles(handled, -1);
    return written;
}

} // namespace Tessery
