#include "app/live/LiveBatchWriter.h"

#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveLogger.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"

#include <QFileInfo>
#include <algorithm>

namespace Tessery {

namespace {

using Limits = LiveBatchLimits;

} // namespace

LiveBatchWriter::LiveBatchWriter(Platform::Sql::DatabaseQueue& dbQueue, LiveEventWriter& writer,
                                 const LiveClock& clock)
    : m_dbQueue(dbQueue)
    , m_writer(writer)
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
        m_dbQueue.write([&](Platform::Sql::Database& db) {
            // The loop waits for the queue to write its batch: the writes are the loop's work,
            // and what they touch of the loop's is touched by one thread at a time.
            const LiveLoopScope role{LiveLoopScope::Key()};
            LiveBatch batch{db, reads, outcome};
            do {
                const LiveWork& item = work[outcome.written];
                write(batch, item);
                ++outcome.written;
                // Kept though the commit fails: the events it stands for are gone either way.
                outcome.rescanAsked = outcome.rescanAsked || item.plan.kind == LiveEventPlan::Kind::rescan;
            } while (outcome.written < most && m_clock.now() - start < Limits::batchBudget && !stopped());
            m_writer.updateChangedShots(batch);
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to write %ld file events: %s", static_cast<long>(outcome.written),
                           Platform::describe(error));
        outcome.noteFailure(error);
    }
    return outcome;
}

void LiveBatchWriter::write(LiveBatch& batch, const LiveWork& item) {
    using Kind = LiveEventPlan::Kind;
    const Kind kind = item.plan.kind;
    if (kind == Kind::skip) {
        return;
    }
    const QUrl& url = item.event.url;
    // A live event is logged with what it is; the other items were logged as they were found.
    const auto tell = [&](const char* line) {
        if (item.live) {
            liveLogger().info(line);
        }
    };
    if (item.live) {
        liveLogger().notice("Event Path: '%s', %s", m_writer.relativePath(url),
                            item.event.event.debugDescription());
    }
    switch (kind) {
    case Kind::skip:
    case Kind::none:
    // The loop tells the folder's presence once the batch is written.
    case Kind::folderLost:
    // The service lost events: the folder is walked again once the batch is written.
    case Kind::rescan:
        break;
    case Kind::shotFolder:
        tell("Event URL is directory, updating shot");
        m_writer.updateShotFolder(batch, url);
        break;
    case Kind::remove:
        tell("Event URL is a deleted file, removing file");
        m_writer.removeFile(batch, url);
        break;
    case Kind::add:
        tell("Event URL is a created file, adding file");
        m_writer.addFile(batch, url);
        break;
    case Kind::addWithSettingsMetadata:
        tell("Event URL is a created file, adding file");
        m_writer.addFile(batch, url);
        if (QFileInfo(url.toLocalFile()).size() > 0) {
            m_writer.updateMetadata(batch, url);
        }
        break;
    case Kind::rename:
        tell("File has been renamed, reconcile the shotlist");
        m_writer.reconcileRenamedFile(batch, url);
        m_writer.updateMetadata(batch, url);
        break;
    case Kind::reconcile:
        m_writer.reconcileRenamedFile(batch, url);
        break;
    case Kind::metadata:
        tell("Event URL is a modified file, updating metadata");
        m_writer.updateMetadata(batch, url);
        break;
    }
}

} // namespace Tessery
