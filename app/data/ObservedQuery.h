#pragma once

#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ValueObservation.h"

#include <concepts>
#include <exception>
#include <functional>

namespace Tessery {

// A query a view observes: its parameters are its fields, equal queries are the
// same observation, `fetch` reads the document read-only on its queue and
// `defaultValue` is what the view shows before the first fetch has delivered.
template <typename Query>
concept ObservedQuery = std::equality_comparable<Query> &&
    requires(const Query& query, Platform::Sql::Database& db) {
    typename Query::Value;
    { Query::queryName } -> std::convertible_to<const char*>;
    { Query::defaultValue() } -> std::convertible_to<typename Query::Value>;
    { query.fetch(db) } -> std::convertible_to<typename Query::Value>;
};

namespace detail {

// Logs a failed fetch at error level with the query's name and the error.
void logFetchError(const char* queryName, const std::exception_ptr& error);

} // namespace detail

// Observes `query` on the document's queue: fetched at once and after every commit
// that changed a table it read. Values and errors reach the callbacks on the main
// thread only. A failed fetch is logged and handed to `onError`; it delivers no
// value.
template <ObservedQuery Query>
[[nodiscard]] Platform::Sql::DatabaseCancellable
observe(const Query& query, Platform::Sql::DatabaseQueue& queue,
        std::function<void(const typename Query::Value&)> onChange,
        std::function<void(std::exception_ptr)> onError = {}) {
    return Platform::Sql::ValueObservation<typename Query::Value>(
               [query](Platform::Sql::Database& db) { return query.fetch(db); })
        .start(queue, std::move(onChange), [onError = std::move(onError)](std::exception_ptr error) {
            detail::logFetchError(Query::queryName, error);
            if (onError) {
                onError(error);
            }
        });
}

} // namespace Tessery
