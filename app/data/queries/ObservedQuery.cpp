/*
 * Logs failed fetches by query name and starts type-erased observations on a database queue.
 * startObservation builds a value observation from the erased fetch and adds the followed rows and
 * the refresh step when a refresh is given. It switches the observation to the writer when asked,
 * then starts it sharing its values, unwrapping each shared value before calling onChange.
 */
#include "app/data/queries/ObservedQuery.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ValueObservation.h"

namespace Tessery {

namespace detail {

void logFetchError(const char* queryName, const std::exception_ptr& error) {
    static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("ObservedQuery"));
    QString description = QStringLiteral("unknown error");
    // Rethrows to recover the exception's type; an exception not derived from std::exception keeps
    // "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        description = Platform::describe(caught);
    } catch (...) {
    }
    logger.error("Failed to fetch %{public}s: %s", QString::fromLatin1(queryName), description);
}

Platform::Sql::DatabaseCancellable
startObservation(ErasedObservation observation, Platform::Sql::DatabaseQueue& queue,
                 std::function<void(const ErasedObservation::Value&)> onChange,
                 std::function<void(std::exception_ptr)> onError) {
    using Value = ErasedObservation::Value;
    using Observation = Platform::Sql::ValueObservation<Value>;
    Observation::Fetch fetch = std::move(observation.fetch);
    std::optional<Observation> made;
    if (observation.refresh) {
        made.emplace(std::move(fetch), std::move(observation.followed),
                     [refresh = std::move(observation.refresh)](
                         Platform::Sql::ReadOnlyDatabase db,
                         const std::vector<Platform::Sql::RowChange>& changes) -> std::optional<Value> {
                         Value value = refresh(db, changes);
                         // An empty refresh result becomes nullopt rather than an optional that
                         // holds an empty value.
                         if (!value) {
                             return std::nullopt;
                         }
                         return value;
                     });
    } else {
        made.emplace(std::move(fetch));
    }
    // Must follow emplace: onWriter is called on the observation already made, before it starts
    // sharing.
    if (observation.onWriter) {
        made->onWriter();
    }
    return made->startSharing(
        queue,
        [onChange = std::move(onChange)](const std::shared_ptr<const Value>& value) { onChange(*value); },
        std::move(onError));
}

} // namespace detail

} // namespace Tessery
