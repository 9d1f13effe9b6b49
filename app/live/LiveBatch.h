#pragma once

#include "app/live/LiveBatchOutcome.h"
#include "app/live/LiveReadAhead.h"
#include "platform/sql/Database.h"
#include "platform/sql/Savepoint.h"
#include "session_core/indexing/OutputGeneration.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace Tessery {

// One transaction of the live writer on the document's queue (see LiveBatchWriter), and
// what its writes remember between its items. Each write inside it runs in a savepoint of
// its own, so that a failing item leaves no trace and the others stay, as if each had been
// a transaction, while observers hear of one commit.
struct LiveBatch {
    Platform::Sql::Database& db;
    // The reads made ahead for the batch's events; nullptr when none were.
    LiveReadAhead* readAhead = nullptr;
    // What the batch did; its writes keep the first failure of the disk in it.
    LiveBatchOutcome& outcome;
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

    // A savepoint of the batch's transaction, undone when `body` throws; and a read in it.
    // Every write and read of a batch passes here, so a failure of the disk beneath the
    // document is noted in its outcome whatever the writer then does with the error.
    template <typename F>
    auto write(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&>;
    template <typename F>
    auto read(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
        try {
            return body(db);
        } catch (const std::exception& error) {
            outcome.noteFailure(error);
            throw;
        }
    }
};

template <typename F>
auto LiveBatch::write(F&& body) -> std::invoke_result_t<F, Platform::Sql::Database&> {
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
        writtenFrom.clear();
        outcome.noteFailure(error);
        throw;
    } catch (...) {
        writtenFrom.clear();
        throw;
    }
}

} // namespace Tessery
