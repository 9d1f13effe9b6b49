#pragma once

#include "platform/sql/DatabaseError.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace Tessery {

// What a batch of the live writer did: how many of its items it took (each written, or
// its failure logged), and the first failure of the disk beneath the document, if its
// items or its commit met one. The loop hands it to the retry of failed writes.
struct LiveBatchOutcome {
    std::size_t written = 0;
    std::optional<Platform::Sql::DatabaseError> storageFailure;
    // An event of the batch said the service lost events: the writer that wrote it walks
    // the folder again next. Carried with the batch, so that whoever wrote it rescans,
    // however many writers the watcher has (its loop, or a caller of handle()).
    bool rescanAsked = false;

    // The outcome of this batch and a later one: their items, the first failure, and
    // whether either asked for a rescan.
    LiveBatchOutcome& operator+=(LiveBatchOutcome later) {
        written += later.written;
        rescanAsked = rescanAsked || later.rescanAsked;
        if (!storageFailure) {
            storageFailure = std::move(later.storageFailure);
        }
        return *this;
    }
};

} // namespace Tessery
