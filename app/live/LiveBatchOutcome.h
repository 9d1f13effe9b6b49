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

    // The outcome of this batch and a later one: their items, and the first failure.
    LiveBatchOutcome& operator+=(LiveBatchOutcome later) {
        written += later.written;
        if (!storageFailure) {
            storageFailure = std::move(later.storageFailure);
        }
        return *this;
    }
};

} // namespace Tessery
