#pragma once

#include "app/live/LiveLoopRole.h"
#include "app/live/LiveReadAhead.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Savepoint.h"
#include "session_core/indexing/OutputGeneration.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessery {

// What the writes of one transaction of the live writer remember between its events
// (see LiveTransaction).
struct LiveBatch {
    Platform::Sql::Database& db;
    // The reads made ahead for the batch's events; nullptr when none were.
    LiveReadAhead* readAhead = nullptr;
    // The shots whose files changed: their status is counted once, as the batch ends.
    std::set<std::int64_t> changedShots;
    // The reads made ahead that each row (by path) was last written from in this batch:
    // the other events of a RAW file and its sidecars bring the same reads, and have
    // nothing to write.
    struct Reads {
        const LiveReadAhead::Sidecars* sidecars = nullptr;
        const LiveReadAhead::Values* values = nullptr;
    };
    QHash<QString, Reads> writtenFrom;
    // Read once for the batch: no event changes the patterns.
    std::optional<std::vector<Keelstone::DecodedOutputPattern>> outputPatterns;
    // The first write of the batch that failed for want of space or with a disk error.
    std::optional<Platform::Sql::DatabaseError> storageFailure;
    // The service lost events: the folder is walked again once the batch is written.
    bool rescanAsked = false;

    // Keeps a failed write's error when the disk beneath the document failed it.
    void noteFailure(const std::exception& error);
};

// The transaction of the live events written together, on the document's queue: each
// write inside it runs in a savepoint of its own, so that a failing event leaves no
// trace and the others stay, as if each had been a transaction, while observers hear of
// one commit. Every write is made in a batch it is handed (see LiveBatchWriter).
class LiveTransaction {
public:
    // What the writes of one transaction remember between its events.
    using Batch = LiveBatch;

    explicit LiveTransaction(Platform::Sql::DatabaseQueue& dbQueue);

    LiveTransaction(const LiveTransaction&) = delete;
    LiveTransaction& operator=(const LiveTransaction&) = delete;

    Platform::Sql::DatabaseQueue& queue() const { return m_dbQueue; }
    // Runs `body` on the queue in one transaction, committed when it returns, with the
    // reads made ahead for it (or none). The loop waits meanwhile: `body` plays its role.
    void inBatch(LiveReadAhead* readAhead, const std::function<void(Batch& batch)>& body) REQUIRES(liveLoop);

    // A savepoint of the batch's transaction, undone when `body` throws; and a read in it.
    // Every write and read of a batch passes here, so a failure of the disk beneath the
    // document is noted in the batch (see LiveBatch::noteFailure()) whatever the writer
    // then does with the error.
    template <typename F>
    static auto write(Batch& batch, F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&>;
    template <typename F>
    static auto read(Batch& batch, F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
        try {
            return body(batch.db);
        } catch (const std::exception& error) {
            batch.noteFailure(error);
            throw;
        }
    }

private:
    Platform::Sql::DatabaseQueue& m_dbQueue;
};

template <typename F>
auto LiveTransaction::write(Batch& batch, F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
    Platform::Sql::Database& db = batch.db;
    try {
        Platform::Sql::Savepoint savepoint(db, QStringLiteral("liveEvent"));
        if constexpr (std::is_void_v<std::invoke_result_t<F, Platform::Sql::Database&>>) {
            body(db);
            savepoint.release();
        } else {
            auto result = body(db);
            savepoint.release();
            return result;
        }
    } catch (const std::exception& error) {
        // What the rows were written from is no longer known; the savepoint undoes the event.
        batch.writtenFrom.clear();
        batch.noteFailure(error);
        throw;
    } catch (...) {
        batch.writtenFrom.clear();
        throw;
    }
}

} // namespace Tessery
