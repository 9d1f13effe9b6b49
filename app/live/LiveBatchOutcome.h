#pragma once

#include "platform/sql/DatabaseError.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace Tessery {

// What a batch of the live writer did: how many of its items it took (each written, or
// its failure logged), and the first failure of the disk beneath the document, if its
// items or its commit met one. The loop hands it to the retry of failed writes.
struct LiveBatchOutcome {
    std::size_t written = 0;
    std::optional<Platform::Sql::DatabaseError> storageFailure;
    // An item of the batch said the service lost events: the loop walks the folder again
    // next, before its next events or before a direct call that asked hears its outcome.
    bool rescanAsked = false;

    // Keeps a failed write's error when the disk beneath the document failed it, unless
    // one is kept already.
    void noteFailure(const std::exception& error) {
        const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error);
        if (database != nullptr && database->isStorageFailure() && !storageFailure) {
            storageFailure = *database;
        }
    }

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
