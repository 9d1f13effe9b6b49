#include "capture_one/corvane/Corvane.h"

#include "capture_one/corvane/HandlerCalls.h"
#include "capture_one/corvane/ScriptError.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/BundleInfo.h"
#include "platform/log/Logger.h"

namespace Corvane {

namespace {

// The status the other platform answers when the target application is not running.
constexpr int procNotFound = -600;

struct BundleOverride {
    Platform::Mutex mutex;
    std::optional<Platform::ResourceBundle> bundle GUARDED_BY(mutex);
};

BundleOverride& bundleOverride() {
    static BundleOverride instance;
    return instance;
}

const Platform::Logger& systemLog() {
    // Lines of the application's own log, as the system log function writes them.
    static const Platform::Logger logger(QString::fromUtf8(Platform::BundleInfo::identifier),
                                         QStringLiteral("Corvane"));
    return logger;
}

} // namespace

void Corvane::checkAutomationPermission(const QString& bundleIdentifier, bool askUserIfNeeded) {
    Q_UNUSED(bundleIdentifier);
    Q_UNUSED(askUserIfNeeded);
    systemLog().notice("Checking AppleEvents permission");
    // No application here can be automated through Apple events, so the answer is
    // always that the target is not there.
    systemLog().notice("%d", procNotFound);
}

Platform::AppleEventDescriptor
Corvane::runResourceHandler(const QString& resourceName, const std::optional<QString>& resourceExtension,
                            const QString& handlerName,
                            const std::vector<Platform::AppleEventDescriptor>& arguments) {
    const auto url = bundle().urlForResource(resourceName, resourceExtension);
    if (!url) {
        throw ScriptError::couldNotLocateResource(resourceName);
    }
    const auto script = loadAppleScript(*url);
    return executeHandler(*script, handlerName, arguments);
}

Platform::ResourceBundle Corvane::bundle() {
    BundleOverride& state = bundleOverride();
    const Platform::MutexLocker lock(state.mutex);
    return state.bundle.value_or(Platform::ResourceBundle::main());
}

void Corvane::setBundleOverride(std::optional<Platform::ResourceBundle> bundle) {
    BundleOverride& state = bundleOverride();
    const Platform::MutexLocker lock(state.mutex);
    state.bundle = std::move(bundle);
}

} // namespace Corvane
