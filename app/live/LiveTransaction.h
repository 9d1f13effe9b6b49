#pragma once

#include "app/live/LiveReadAhead.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Savepoint.h"
#include "session_core/indexing/OutputGeneration.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessery {

// The transaction of the live events written together, on the document's queue: each
// write inside it runs in a savepoint of its own, so that a failing event leaves no
// trace and the others stay, as if each had been a transaction, while observers hear of
// one commit. Outside a batch a write is a transaction of its own.
class LiveTransaction {
public:
    // What the writes of one transaction remember between its events.
    struct Batch {
        Platform::Sql::Database& db;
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
    };
    // Runs in the transaction after its events, before the commit.
    using BatchEnd = std::function<void(Batch& batch)>;

    LiveTransaction(Platform::Sql::DatabaseQueue& dbQueue, BatchEnd end);

    LiveTransaction(const LiveTransaction&) = delete;
    LiveTransaction& operator=(const LiveTransaction&) = delete;

    Platform::Sql::DatabaseQueue& queue() const { return m_dbQueue; }
    // The batch while one is written on the calling thread, else nullptr.
    Batch* current() const;
    // Runs `body` in one transaction as the current batch (or in the batch already open).
    void inBatch(const std::function<void()>& body);

    // The reads of the batch being written, made ahead; nullptr outside a batch.
    LiveReadAhead* readAhead() const { return current() ? m_readAhead : nullptr; }
    // Gives the batches written while it lives the reads made ahead for them.
    class ReadingAhead {
    public:
        ReadingAhead(LiveTransaction& transaction, LiveReadAhead& reads);
        ~ReadingAhead();
        ReadingAhead(const ReadingAhead&) = delete;
        ReadingAhead& operator=(const ReadingAhead&) = delete;

    private:
        LiveTransaction& m_transaction;
    };

    // The queue's write and read, or inside a batch a savepoint of its transaction.
    template <typename F>
    auto write(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&>;
    template <typename F>
    auto read(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&>;

private:
    Platform::Sql::DatabaseQueue& m_dbQueue;
    BatchEnd m_end;
    // Set on the database queue's thread while a batch is written there.
    Batch* m_batch = nullptr;
    // Set by the event loop around the batches of its reads.
    LiveReadAhead* m_readAhead = nullptr;
};

template <typename F>
auto LiveTransaction::write(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
    Batch* batch = current();
    if (batch == nullptr) {
        return m_dbQueue.write(std::forward<F>(body));
    }
    Platform::Sql::Database& db = batch->db;
    Platform::Sql::Savepoint savepoint(db, QStringLiteral("liveEvent"));
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F, Platform::Sql::Database&>>) {
            body(db);
            savepoint.release();
        } else {
            auto result = body(db);
            savepoint.release();
            return result;
        }
    } catch (...) {
        // What the rows were written from is no longer known; the savepoint undoes the event.
        batch->writtenFrom.clear();
        throw;
    }
}

template <typename F>
auto LiveTransaction::read(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
    if (Batch* batch = current()) {
        return body(batch->db);
    }
    return m_dbQueue.read(std::forward<F>(body));
}

} // namespace Tessery
