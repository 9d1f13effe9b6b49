/*
 * Builds the three kinds of Capture One error through named factories and turns each kind into
 * user-facing texts. The private constructor sets only the kind. The factories then fill in the
 * method name and, for an unexpected type, the expected type name, which failureReason splices
 * into its sentence. resultWasNil and unexpectedType share the same description and recovery
 * suggestion and differ only in their failure reason. captureOneNotRunning carries no method or
 * expected type, so both fields stay empty.
 */
#include "capture_one/capture_one/CaptureOneError.h"

#include "capture_one/corvane/PrintableDescription.h"

namespace CaptureOne {

CaptureOneError CaptureOneError::resultWasNil(QString method) {
    CaptureOneError error(Kind::resultWasNil);
    error.m_method = std::move(method);
    return error;
}

CaptureOneError CaptureOneError::unexpectedType(QString method, QString expected) {
    CaptureOneError error(Kind::unexpectedType);
    error.m_method = std::move(method);
    error.m_expected = std::move(expected);
    return error;
}

CaptureOneError CaptureOneError::captureOneNotRunning() {
    return CaptureOneError(Kind::captureOneNotRunning);
}

QString CaptureOneError::description() const {
    switch (m_kind) {
    case Kind::resultWasNil:
    case Kind::unexpectedType:
        return QStringLiteral("Unexpected Type");
    case Kind::captureOneNotRunning:
        return QStringLiteral("Capture One is not running");
    }
    // Reached only if m_kind holds a value outside the enumeration, because every listed kind
    // returns inside the switch.
    return QString();
}

QString CaptureOneError::failureReason() const {
    switch (m_kind) {
    case Kind::resultWasNil:
        // Example: resultWasNil("listStyles") reads: Result of script "listStyles" was
        // unexpectedly nil.
        return QStringLiteral("Result of script \"") + m_method + QStringLiteral("\" was unexpectedly nil.");
    case Kind::unexpectedType:
        // The expected text is inserted as given, with the article fixed:
        // unexpectedType("currentDocument", "string") reads: Script "currentDocument" did not
        // return a string as expected.
        return QStringLiteral("Script \"") + m_method + QStringLiteral("\" did not return a ") + m_expected +
               QStringLiteral(" as expected.");
    case Kind::captureOneNotRunning:
        return QStringLiteral("Capture One is not running.");
    }
    return QString();
}

QString CaptureOneError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::resultWasNil:
    case Kind::unexpectedType:
        return QStringLiteral("Please report this error to the developer");
    case Kind::captureOneNotRunning:
        return QStringLiteral("Launch Capture One");
    }
    return QString();
}

QString CaptureOneError::printableDescription() const {
    return Corvane::printableDescription(*this);
}

} // namespace CaptureOne
