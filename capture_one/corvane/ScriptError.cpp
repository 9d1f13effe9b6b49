/*
 * Builds script errors through one factory per kind, each filling only the fields its kind uses,
 * and derives their description and failure reason from the kind. The handler kind,
 * couldNotExecute, and the plain failure, executionError, share their description: the script's
 * own message. The failure reason of couldNotExecute names the handler and the printed argument
 * list, or just reports a script error when no handler name was given.
 */
#include "capture_one/corvane/ScriptError.h"

#include "capture_one/corvane/PrintableDescription.h"
#include "platform/apple_events/CompiledScript.h"

#include <QStringList>

namespace Corvane {

// Joins the descriptors' descriptions with ", " inside brackets. An empty list gives "[]".
QString describeArguments(const std::vector<Platform::AppleEventDescriptor>& args) {
    QStringList items;
    for (const auto& arg : args) {
        items << arg.description();
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

ScriptError ScriptError::couldNotLocateResource(QString called) {
    ScriptError error(Kind::couldNotLocateResource);
    error.m_called = std::move(called);
    return error;
}

ScriptError ScriptError::couldNotLoadScript(QUrl at, QVariantMap errorInfo) {
    ScriptError error(Kind::couldNotLoadScript);
    error.m_at = std::move(at);
    error.m_errorInfo = std::move(errorInfo);
    return error;
}

ScriptError ScriptError::couldNotExecute(std::optional<QString> method,
                                         std::vector<Platform::AppleEventDescriptor> args, QString script,
                                         QString message, std::optional<qint64> number) {
    ScriptError error(Kind::couldNotExecute);
    error.m_method = std::move(method);
    error.m_args = std::move(args);
    error.m_script = std::move(script);
    error.m_error = std::move(message);
    error.m_number = number;
    return error;
}

ScriptError ScriptError::couldNotCompileSource(QString source) {
    ScriptError error(Kind::couldNotCompileSource);
    error.m_source = std::move(source);
    return error;
}

ScriptError ScriptError::executionError(QString message, std::optional<qint64> number, QString source) {
    ScriptError error(Kind::executionError);
    error.m_error = std::move(message);
    error.m_number = number;
    error.m_source = std::move(source);
    return error;
}

QString ScriptError::description() const {
    switch (m_kind) {
    case Kind::couldNotLocateResource:
        return QStringLiteral("Error Locating Resource");
    case Kind::couldNotLoadScript:
        return QStringLiteral("Error Loading Script");
    case Kind::couldNotExecute:
    case Kind::executionError:
        // A null message becomes an empty, non-null text. printableDescription then shows an empty
        // first line rather than its fixed "No error description given".
        return m_error.isNull() ? QStringLiteral("") : m_error;
    case Kind::couldNotCompileSource:
        return QStringLiteral("The AppleScript source could not be compiled");
    }
    return QString();
}

QString ScriptError::failureReason() const {
    switch (m_kind) {
    case Kind::couldNotLocateResource:
        return QStringLiteral("Could not locate bundle resource called ") + m_called;
    case Kind::couldNotLoadScript:
        // Only the file name is shown, for example "Helpers.scpt", followed by the host's error
        // dictionary as printed by describeErrorInfo.
        return QStringLiteral("The script ") + m_at.fileName() + QStringLiteral(" could not be loaded: ") +
               Platform::describeErrorInfo(m_errorInfo);
    case Kind::couldNotExecute:
        // An empty method marks a run of the whole script, as executeScript reports it.
        if (!m_method) {
            return QStringLiteral("Error Executing Script");
        }
        return QStringLiteral("Error Executing handler '") + *m_method + QStringLiteral("' with ") +
               describeArguments(m_args);
    case Kind::couldNotCompileSource:
        return QStringLiteral("The AppleScript source could not be compiled");
    case Kind::executionError:
        return QStringLiteral("The script returned an error");
    }
    // Reached only for a kind value outside the enumeration.
    return QString();
}

QString ScriptError::printableDescription() const {
    return ::Corvane::printableDescription(*this);
}

} // namespace Corvane
