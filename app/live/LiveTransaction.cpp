#include "app/live/LiveTransaction.h"

namespace Tessery {

LiveTransaction::LiveTransaction(Platform::Sql::DatabaseQueue& dbQueue, BatchEnd end)
    : m_dbQueue(dbQueue)
    , m_end(std::move(end)) {}

LiveTransaction::Batch* LiveTransaction::current() const {
    return m_dbQueue.queue().isCurrent() ? m_batch : nullptr;
}

void LiveTransaction::inBatch(const std::function<void()>& body) {
    if (current() != nullptr) {
        body();
        return;
    }
    m_dbQueue.write([&](Platform::Sql::Database& db) {
        Batch batch{db};
        m_batch = &batch;
        struct End {
            Batch*& batch;
            ~End() { batch = nullptr; }
        } end{m_batch};
        body();
        m_end(batch);
    });
}

LiveTransaction::ReadingAhead::ReadingAhead(LiveTransaction& transaction, LiveReadAhead& reads)
    : m_transaction(transaction) {
    m_transaction.m_readAhead = &reads;
}

LiveTransaction::ReadingAhead::~ReadingAhead() {
    m_transaction.m_readAhead = nullptr;
}

} // namespace Tessery
