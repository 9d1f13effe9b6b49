#include "app/live/LiveTransaction.h"

namespace Tessery {

void LiveBatch::noteFailure(const std::exception& error) {
    const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error);
    if (database != nullptr && database->isStorageFailure() && !storageFailure) {
        storageFailure = *database;
    }
}

LiveTransaction::LiveTransaction(Platform::Sql::DatabaseQueue& dbQueue)
    : m_dbQueue(dbQueue) {}

void LiveTransaction::inBatch(LiveReadAhead* readAhead, const std::function<void(Batch& batch)>& body) {
    m_dbQueue.write([&](Platform::Sql::Database& db) {
        // The loop waits for the queue to write its batch: the writes are the loop's work,
        // and what they touch of the loop's is touched by one thread at a time.
        const Platform::ThreadRoleScope role(liveLoop);
        Batch batch{db, readAhead};
        body(batch);
    });
}

} // namespace Tessery
