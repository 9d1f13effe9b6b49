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
    // Taken now, on the caller's thread: a location the window reports meanwhile has a
    // rebuild of its own.
    return startTask([this, location = databaseURL(), logFailure = std::move(logFailure)] {
        try {
            buildShotLocationCache(location);
        } catch (const std::exception& error) {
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
