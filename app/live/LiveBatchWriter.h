#pragma once

#include "app/live/LiveBatch.h"
#include "app/live/LiveBatchOutcome.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/LiveWork.h"

#include <deque>
#include <functional>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

class LiveClock;
class LiveEventWriter;
class LiveReadAhead;

// Writes the live writer's work, live events and the files a comparison of the folder
// found alike, in batches: one transaction each (see LiveBatch), every item in
// savepoints of its own, so that observers hear of one commit for many files while a
// failing item leaves the others written.
//
// A batch takes items from the front of its list, in order, until `maximumBatch` are
// written, or `batchBudget` has passed since its first (one is always written), or its
// caller stops it (see LiveBatchLimits). The count bounds a transaction's size; the
// budget lets observers see a long backlog arrive in steps and lets the live events that
// came meanwhile have their turn. What it wrote, and whether the disk beneath the
// document failed it, is its outcome, which the event loop hands to the retry. It writes
// for the loop (liveLoop), whose thread waits while the queue writes its batch.
class LiveBatchWriter {
public:
    // Whether the batch takes no more items (checked before each).
    using Stop = std::function<bool()>;

    LiveBatchWriter(Platform::Sql::DatabaseQueue& dbQueue, LiveEventWriter& writer, const LiveClock& clock);

    LiveBatchWriter(const LiveBatchWriter&) = delete;
    LiveBatchWriter& operator=(const LiveBatchWriter&) = delete;

    // Writes one batch from the front of `work` with the reads made ahead for it (or
    // none), and returns its outcome: its first `written` items were taken, and are left
    // in `work` for the caller to drop and to settle (see LiveEventLoop). An empty list,
    // or one stopped at once, writes nothing.
    LiveBatchOutcome write(const std::deque<LiveWork>& work, LiveReadAhead* reads = nullptr,
                           const Stop& stop = {}) REQUIRES(liveLoop);

private:
    // Writes one item as its plan says: the one dispatch of the live writer.
    void write(LiveBatch& batch, const LiveWork& item) REQUIRES(liveLoop);

    Platform::Sql::DatabaseQueue& m_dbQueue;
    LiveEventWriter& m_writer;
    const LiveClock& m_clock;
};

} // namespace Tessery
