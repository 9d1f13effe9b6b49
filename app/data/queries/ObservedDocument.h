#pragma once

#include "app/data/queries/ObservedQuery.h"

#include <functional>

namespace Tessery {

// The document as a view sees it: observations of observed queries started on the
// document's queue, and nothing else. It has no write, no read outside an observation
// and hands out no queue, so a view that holds it cannot open a transaction. Made from
// the document's queue by the engine (a test passes its queue where a view takes one).
// A value, cheap to copy; the queue must outlive the observations it starts.
class ObservedDocument {
public:
    // Implicit: the engine and the tests hand their queue where a view observes.
    ObservedDocument(Platform::Sql::DatabaseQueue& queue) // NOLINT(google-explicit-constructor)
        : m_queue(&queue) {}

    // Observes `query` as Tessery::observeSharing does.
    template <ObservedQuery Query>
    [[nodiscard]] Platform::Sql::DatabaseCancellable
    observeSharing(const Query& query,
                   std::function<void(const std::shared_ptr<const typename Query::Value>&)> onChange,
                   std::function<void(std::exception_ptr)> onError = {}) const {
        return Tessery::observeSharing(query, *m_queue, std::move(onChange), std::move(onError));
    }

    // Observes `query` as Tessery::observe does.
    template <ObservedQuery Query>
    [[nodiscard]] Platform::Sql::DatabaseCancellable
    observe(const Query& query, std::function<void(const typename Query::Value&)> onChange,
            std::function<void(std::exception_ptr)> onError = {}) const {
        return Tessery::observe(query, *m_queue, std::move(onChange), std::move(onError));
    }

    // On the main thread's next turn, queues `work` on the document's queue, to run
    // without its connection once what the queue holds then has run (memory freed after
    // the fetches that used it); nothing once the queue has gone. Main thread.
    void afterQueue(std::function<void()> work) const;

private:
    Platform::Sql::DatabaseQueue* m_queue;
};

} // namespace Tessery
