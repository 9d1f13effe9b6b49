#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"
#include "platform/apple_events/ResourceBundle.h"

#include <QString>
#include <optional>
#include <vector>

namespace Corvane {

// Class-level helpers of the script library: the automation permission query and a
// one-step call of a handler of a compiled script carried as a resource.
class Corvane {
public:
    Corvane() = delete;

    // This platform has no automation permission to ask for: the query is logged and
    // answers nothing.
    static void checkAutomationPermission(const QString& bundleIdentifier, bool askUserIfNeeded);

    // Loads the resource's compiled script anew and calls one of its handlers. Throws
    // ScriptError::couldNotLocateResource, couldNotLoadScript or couldNotExecute.
    static Platform::AppleEventDescriptor
    runResourceHandler(const QString& resourceName, const std::optional<QString>& resourceExtension,
                       const QString& handlerName,
                       const std::vector<Platform::AppleEventDescriptor>& arguments);

    // The bundle the resources are sought in: the application's own, unless one is
    // set (tests set a folder of their own).
    static Platform::ResourceBundle bundle();
    static void setBundleOverride(std::optional<Platform::ResourceBundle> bundle);
};

} // namespace Corvane
