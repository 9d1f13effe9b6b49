/*
 * Calls AppleScript handlers and whole scripts, and loads or compiles scripts through the shared
 * script host. A handler call is built as a subroutine event and run by the compiled script. When
 * the script reports an error dictionary, it is turned into ScriptError::couldNotExecute, carrying
 * the handler name, the arguments, the script source, the message and the error number. Loading
 * and compiling throw their own ScriptError kinds when the host returns no script.
 */
#include "capture_one/corvane/HandlerCalls.h"

#include "platform/apple_events/ScriptHost.h"

#include <limits>

namespace Corvane {

namespace {

// The process serial number {0, kCurrentProcess}: the script runs in this process.
constexpr std::uint32_t currentProcess = 2;

// The message is used only when the dictionary holds it as a QString; any other type, or its
// absence, gives fixed text instead. A script without available source gets a fixed line in place
// of the source.
ScriptError executionFailure(const Platform::CompiledScript& script, std::optional<QString> method,
                             std::vector<AppleEventDescriptor> args, const QVariantMap& errorInfo) {
    const QVariant message = errorInfo.value(Platform::AppleScriptErrorMessage);
    return ScriptError::couldNotExecute(
        std::move(method), std::move(args),
        script.source().value_or(QStringLiteral("Script has no source code available")),
        message.typeId() == QMetaType::QString ? message.toString()
                                               : QStringLiteral("No error message provided"),
        scriptErrorNumber(errorInfo));
}

} // namespace

std::optional<qint64> scriptErrorNumber(const QVariantMap& errorInfo) {
    const QVariant number = errorInfo.value(Platform::AppleScriptErrorNumber);
    // Only whole-number variant types are accepted. A double, a string or a missing entry gives
    // none.
    switch (number.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return number.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // An unsigned 64-bit number is kept only while it fits in qint64. For example,
        // 9223372036854775807 is returned, but 9223372036854775808 gives none.
        if (number.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
            return qint64(number.toULongLong());
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Platform::AppleEvent makeHandlerEvent(const QString& name,
                                      const std::vector<AppleEventDescriptor>& arguments) {
    // The arguments go into a one-based list that becomes the event's direct object.
    const AppleEventDescriptor parameters = listDescriptor(arguments);
    Platform::AppleEvent event(
        Platform::DescriptorCodes::appleScriptSuite, Platform::DescriptorCodes::subroutineCall,
        AppleEventDescriptor::processSerialNumber(0, currentProcess),
        Platform::AppleEvent::autoGenerateReturnID, Platform::AppleEvent::anyTransactionID);
    event.setParamDescriptor(AppleEventDescriptor::string(name), Platform::DescriptorCodes::subroutineName);
    event.setParamDescriptor(parameters, Platform::DescriptorCodes::directObject);
    return event;
}

AppleEventDescriptor executeHandler(Platform::CompiledScript& script, const QString& name,
                                    const std::vector<AppleEventDescriptor>& arguments) {
    Platform::ScriptResult result = script.executeAppleEvent(makeHandlerEvent(name, arguments));
    if (result.errorInfo) {
        throw executionFailure(script, name, arguments, *result.errorInfo);
    }
    // On success the result descriptor is moved out of the result and returned without any
    // conversion.
    return std::move(result.descriptor);
}

AppleEventDescriptor executeScript(Platform::CompiledScript& script) {
    Platform::ScriptResult result = script.execute();
    if (result.errorInfo) {
        throw executionFailure(script, std::nullopt, {}, *result.errorInfo);
    }
    return std::move(result.descriptor);
}

std::shared_ptr<Platform::CompiledScript> loadAppleScript(const QUrl& url) {
    QVariantMap errorInfo;
    // The host fills errorInfo when loading fails, and the error keeps it for its failure reason.
    auto script = Platform::ScriptHost::shared()->loadScript(url, errorInfo);
    if (!script) {
        throw ScriptError::couldNotLoadScript(url, errorInfo);
    }
    return script;
}

std::shared_ptr<Platform::CompiledScript> compileAppleScript(const QString& source) {
    QVariantMap errorInfo;
    auto script = Platform::ScriptHost::shared()->compileSource(source, errorInfo);
    if (!script) {
        throw ScriptError::couldNotCompileSource(source);
    }
    return script;
}

} // namespace Corvane
