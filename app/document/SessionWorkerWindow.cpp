/*
 * Rebuilds the shot location cache as a worker task. A std::exception goes to the caller's failure
 * handler when one is given, else to the ContentView log.
 */
#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

namespace Tessery {

namespace {

const Platform::Logger& contentViewLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ContentView"));
    return instance;
}

} // namespace

std::shared_future<void> SessionWorker::rebuildShotLocationCache(FailureLog logFailure) {
    return startTask([this, logFailure = std::move(logFailure)] {
        try {
            buildShotLocationCache();
        } catch (const std::exception& error) {
            // An empty FailureLog falls back to the log. Exceptions not derived from
            // std::exception are not caught here.
            if (logFailure) {
                logFailure(error);
            } else {
                contentViewLogger().error("Failed to rebuild cache with error: %s",
                                          Platform::describe(error));
            }
        }
    });
}

} // namespace Tessery
