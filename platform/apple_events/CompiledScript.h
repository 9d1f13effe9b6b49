#pragma once

#include "platform/apple_events/AppleEvent.h"

#include <QVariantMap>
#include <optional>

namespace Platform {

// Keys of a script error dictionary.
inline const QString AppleScriptErrorMessage = QStringLiteral("NSAppleScriptErrorMessage");
inline const QString AppleScriptErrorNumber = QStringLiteral("NSAppleScriptErrorNumber");

// What executing a script answers: the result descriptor, and the error dictionary
// when the script failed (its presence alone marks the failure).
struct ScriptResult {
    AppleEventDescriptor descriptor;
    std::optional<QVariantMap> errorInfo;
};

// A loaded compiled script, as a script host executes it.
class CompiledScript {
public:
    virtual ~CompiledScript() = default;

    // The script's source text; none when the host cannot give it.
    virtual std::optional<QString> source() const = 0;
    // Runs the handler the event names (a subroutine event) in-process.
    virtual ScriptResult executeAppleEvent(const AppleEvent& event) = 0;
    // Runs the script as a whole.
    virtual ScriptResult execute() = 0;
};

// The printed form of an error dictionary: {key = value; ...} with keys in order.
QString describeErrorInfo(const QVariantMap& errorInfo);

} // namespace Platform
