#include "app/data/queries/ObservedQuery.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"

namespace Tessery {

namespace detail {

void logFetchError(const char* queryName, const std::exception_ptr& error) {
    static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("ObservedQuery"));
    QString description = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        description = Platform::describe(caught);
    } catch (...) {
    }
    logger.error("Failed to fetch %{public}s: %s", QString::fromLatin1(queryName), description);
}

} // namespace detail

} // namespace Tessery
