#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"
#include "capture_one/corvane/ResultError.h"
#include "capture_one/corvane/ScriptError.h"
#include "platform/apple_events/CompiledScript.h"

#include <memory>
#include <vector>

namespace Corvane {

// The subroutine event that calls handler `name` of a script in this process:
// 'ascr'/'psbr' to process {0, 2}, the name under 'snam' and the arguments as a
// list (counted from 1) under '----'.
Platform::AppleEvent makeHandlerEvent(const QString& name,
                                      const std::vector<AppleEventDescriptor>& arguments);

// The whole number of an error dictionary under NSAppleScriptErrorNumber; none when
// it is missing or no whole number.
std::optional<qint64> scriptErrorNumber(const QVariantMap& errorInfo);

// Calls a handler by name; its result descriptor, unchanged. Throws
// ScriptError::couldNotExecute when the script reports an error.
AppleEventDescriptor executeHandler(Platform::CompiledScript& script, const QString& name,
                                    const std::vector<AppleEventDescriptor>& arguments);
// Runs the script as a whole.
AppleEventDescriptor executeScript(Platform::CompiledScript& script);
// Loads the compiled script stored at a file URL through the shared script host.
// Throws ScriptError::couldNotLoadScript.
std::shared_ptr<Platform::CompiledScript> loadAppleScript(const QUrl& url);
// Compiles a script from its source text through the shared script host. Throws
// ScriptError::couldNotCompileSource with the text.
std::shared_ptr<Platform::CompiledScript> compileAppleScript(const QString& source);

// Each value converted with its own conversion, in order.
template <AppleEventDescriptorRepresentable... Args>
std::vector<AppleEventDescriptor> handlerArguments(const Args&... args) {
    return std::vector<AppleEventDescriptor>{toDescriptor(args)...};
}

template <AppleEventDescriptorRepresentable... Args>
void executeHandlerVoid(Platform::CompiledScript& script, const QString& name, const Args&... args) {
    executeHandler(script, name, handlerArguments(args...));
}

// None when the result does not read as T.
template <AppleEventDescriptorRepresentable T, AppleEventDescriptorRepresentable... Args>
std::optional<T> executeHandlerOptional(Platform::CompiledScript& script, const QString& name,
                                        const Args&... args) {
    return fromDescriptor<T>(executeHandler(script, name, handlerArguments(args...)));
}

// Throws ResultError::unexpectedType when the result does not read as T.
template <AppleEventDescriptorRepresentable T, AppleEventDescriptorRepresentable... Args>
T executeHandlerValue(Platform::CompiledScript& script, const QString& name, const Args&... args) {
    const AppleEventDescriptor result = executeHandler(script, name, handlerArguments(args...));
    auto value = fromDescriptor<T>(result);
    if (!value) {
        throw ResultError::unexpectedType(name, descriptorType<T>(), result);
    }
    return std::move(*value);
}

template <AppleEventDescriptorRepresentable T>
std::optional<T> executeScriptOptional(Platform::CompiledScript& script) {
    return fromDescriptor<T>(executeScript(script));
}

// Throws ResultError::resultWasNil (with an empty method) when the result does not read as T.
template <AppleEventDescriptorRepresentable T>
T executeScriptValue(Platform::CompiledScript& script) {
    auto value = fromDescriptor<T>(executeScript(script));
    if (!value) {
        throw ResultError::resultWasNil(QStringLiteral(""));
    }
    return std::move(*value);
}

} // namespace Corvane
