#pragma once

#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

// A query a view observes: its parameters are its fields, equal queries are the
// same observation, `fetch` reads the document through a ReadOnlyDatabase, which holds
// nothing to write with (on a read connection beside the writer, in one snapshot) and
// `defaultValue` is what the view shows before the first fetch has delivered.
template <typename Query>
concept ObservedQuery = std::equality_comparable<Query> &&
    requires(const Query& query, Platform::Sql::ReadOnlyDatabase db) {
    typename Query::Value;
    { Query::queryName } -> std::convertible_to<const char*>;
    { Query::defaultValue() } -> std::convertible_to<typename Query::Value>;
    { query.fetch(db) } -> std::convertible_to<typename Query::Value>;
};

// A query whose observation keeps its value up to date from the rows each commit
// changed: its Refresher, made from the query, fetches in full and refreshes (see
// ValueObservation). Used on the database queue only.
template <typename Query>
concept RefreshedQuery = ObservedQuery<Query> &&
    requires(typename Query::Refresher& refresher, Platform::Sql::ReadOnlyDatabase db,
             const std::vector<Platform::Sql::RowChange>& changes) {
    typename Query::Refresher;
    { Query::Refresher::followedRows() } -> std::convertible_to<std::vector<Platform::Sql::FollowedRows>>;
    { refresher.fetch(db) } -> std::convertible_to<typename Query::Value>;
    { refresher.refresh(db, changes) } -> std::convertible_to<std::optional<typename Query::Value>>;
};

// A query of the writer's own temporary tables (`static constexpr bool onWriter =
// true`), which the read connections cannot see: it fetches on the document's queue.
template <typename Query>
constexpr bool fetchesOnWriter() {
    if constexpr (requires { Query::onWriter; }) {
        return Query::onWriter;
    } else {
        return false;
    }
}

namespace detail {

// Logs a failed fetch at error level with the query's name and the error.
void logFetchError(const char* queryName, const std::exception_ptr& error);

// An observation with its value's type erased, started by the one ValueObservation made
// in ObservedQuery.cpp: a view that observes sees neither the queue's nor the
// observation's header, and with them nothing of the writer's connection. A value is
// null where the query's optional is empty (a refresh that cannot tell).
struct ErasedObservation {
    using Value = std::shared_ptr<const void>;
    std::function<Value(Platform::Sql::ReadOnlyDatabase)> fetch;
    std::vector<Platform::Sql::FollowedRows> followed;
    std::function<Value(Platform::Sql::ReadOnlyDatabase, const std::vector<Platform::Sql::RowChange>&)>
        refresh;
    bool onWriter = false;
};

[[nodiscard]] Platform::Sql::DatabaseCancellable
startObservation(ErasedObservation observation, Platform::Sql::DatabaseQueue& queue,
                 std::function<void(const ErasedObservation::Value&)> onChange,
                 std::function<void(std::exception_ptr)> onError);

} // namespace detail

// Observes `query` on the document's queue: fetched at once and after every commit
// that changed a table it read. Values and errors reach the callbacks on the main
// thread only, each value whole and never copied on the way. A failed fetch is logged
// and handed to `onError`; it delivers no value.
template <ObservedQuery Query>
[[nodiscard]] Platform::Sql::DatabaseCancellable
observeSharing(const Query& query, Platform::Sql::DatabaseQueue& queue,
               std::function<void(const std::shared_ptr<const typename Query::Value>&)> onChange,
               std::function<void(std::exception_ptr)> onError = {}) {
    using Value = typename Query::Value;
    auto reportError = [onError = std::move(onError)](std::exception_ptr error) {
        detail::logFetchError(Query::queryName, error);
        if (onError) {
            onError(error);
        }
    };
    auto deliver = [onChange = std::move(onChange)](const detail::ErasedObservation::Value& value) {
        onChange(std::static_pointer_cast<const Value>(value));
    };
    detail::ErasedObservation observation;
    if constexpr (RefreshedQuery<Query>) {
        auto refresher = std::make_shared<typename Query::Refresher>(query);
        observation.fetch =
            [refresher](Platform::Sql::ReadOnlyDatabase db) -> detail::ErasedObservation::Value {
            return std::make_shared<const Value>(refresher->fetch(db));
        };
        observation.followed = Query::Refresher::followedRows();
        observation.refresh =
            [refresher](
                Platform::Sql::ReadOnlyDatabase db,
                const std::vector<Platform::Sql::RowChange>& changes) -> detail::ErasedObservation::Value {
            std::optional<Value> value = refresher->refresh(db, changes);
            if (!value) {
                return nullptr;
            }
            return std::make_shared<const Value>(std::move(*value));
        };
    } else {
        observation.fetch = [query](Platform::Sql::ReadOnlyDatabase db) -> detail::ErasedObservation::Value {
            return std::make_shared<const Value>(query.fetch(db));
        };
        observation.onWriter = fetchesOnWriter<Query>();
    }
    return detail::startObservation(std::move(observation), queue, std::move(deliver),
                                    std::move(reportError));
}

// The same with each value lent to `onChange` for the call.
template <ObservedQuery Query>
[[nodiscard]] Platform::Sql::DatabaseCancellable
observe(const Query& query, Platform::Sql::DatabaseQueue& queue,
        std::function<void(const typename Query::Value&)> onChange,
        std::function<void(std::exception_ptr)> onError = {}) {
    return observeSharing(
        query, queue,
        [onChange = std::move(onChange)](const std::shared_ptr<const typename Query::Value>& value) {
            onChange(*value);
        },
        std::move(onError));
}

} // namespace Tessery
