#include "app/live/LiveBatchWriter.h"

#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveLogger.h"
#include "platform/log/Logger.h"

#include <algorithm>

namespace Tessery {

namespace {

using Limits = LiveBatchLimits;

} // namespace

LiveBatchWriter::LiveBatchWriter(LiveTransaction& transaction, LiveEventWriter& writer, EventWrite writeEvent,
                                 const LiveClock& clock)
    : m_transaction(transaction)
    , m_writer(writer)
    , m_writeEvent(std::move(writeEvent))
    , m_clock(clock) {}

LiveBatchOutcome LiveBatchWriter::write(const std::deque<LiveWork>& work, LiveReadAhead* reads,
                                        const Stop& stop) {
    LiveBatchOutcome outcome;
    const auto stopped = [&] { return stop && stop(); };
    if (work.empty() || stopped()) {
        return outcome;
    }
    const std::size_t most = std::min(work.size(), Limits::maximumBatch);
    const LiveClock::time_point start = m_clock.now();
    try {
        m_transaction.inBatch(reads, [&](Batch& batch) {
            liveLoop.assertCurrent();
            do {
                write(batch, work[outcome.written]);
                ++outcome.written;
                // Kept though the commit fails: the events it stands for are gone either way.
                outcome.rescanAsked = outcome.rescanAsked || batch.rescanAsked;
            } while (outcome.written < most && m_clock.now() - start < Limits::batchBudget && !stopped());
            m_writer.updateChangedShots(batch);
            outcome.storageFailure = std::move(batch.storageFailure);
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to write %ld file events: %s", static_cast<long>(outcome.written),
                           Platform::describe(error));
        const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error);
        if (database != nullptr && database->isStorageFailure() && !outcome.storageFailure) {
            outcome.storageFailure = *database;
        }
    }
    return outcome;
}

LiveBatchOutcome LiveBatchWriter::writeAll(std::deque<LiveWork> work) {
    LiveBatchOutcome outcome;
    while (!work.empty()) {
        const LiveBatchOutcome batch = write(work);
        work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(batch.written));
        outcome += batch;
    }
    return outcome;
}

void LiveBatchWriter::write(Batch& batch, const LiveWork& item) {
    const QUrl& url = item.event.url;
    switch (item.kind) {
    case LiveWork::Kind::event:
        m_writeEvent(batch, item.event);
        break;
    case LiveWork::Kind::add:
        m_writer.addFile(batch, url);
        break;
    case LiveWork::Kind::remove:
        m_writer.removeFile(batch, url);
        break;
    case LiveWork::Kind::readAgain:
        m_writer.updateMetadata(batch, url);
        break;
    case LiveWork::Kind::shotFolder:
        m_writer.updateShotFolder(batch, url);
        break;
    case LiveWork::Kind::renamed:
        m_writer.reconcileRenamedFile(batch, url);
        break;
    }
}

} // namespace Tessery
