/*
 * Builds the two result errors and their descriptions, naming the handler and, for a wrong type,
 * the expected kind and the received descriptor.
 */
#include "capture_one/corvane/ResultError.h"

#include "capture_one/corvane/PrintableDescription.h"

namespace Corvane {

ResultError ResultError::resultWasNil(QString method) {
    return ResultError(Kind::resultWasNil, std::move(method));
}

ResultError ResultError::unexpectedType(QString method, DescriptorType expected,
                                        AppleEventDescriptor received) {
    ResultError error(Kind::unexpectedType, std::move(method));
    error.m_expected = expected;
    error.m_received = std::move(received);
    return error;
}

QString ResultError::description() const {
    switch (m_kind) {
    case Kind::resultWasNil:
        return QStringLiteral("AppleScript Handler '") + m_method + QStringLiteral("' returned nil");
    case Kind::unexpectedType:
        // For example, method "count" expecting an int32 that got a string gives "AppleScript
        // Handler 'count' expected 'int32' but returned '…'", where the last part is the
        // descriptor's own description.
        return QStringLiteral("AppleScript Handler '") + m_method + QStringLiteral("' expected '") +
               ::Corvane::description(m_expected) + QStringLiteral("' but returned '") +
               m_received.description() + QLatin1Char('\'');
    }
    // Reached only for a kind value outside the enumeration.
    return QString();
}

QString ResultError::printableDescription() const {
    return ::Corvane::printableDescription(*this);
}

} // namespace Corvane
