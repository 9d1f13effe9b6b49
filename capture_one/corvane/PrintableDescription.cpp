/*
 * Joins an error's description, failure reason and recovery suggestion with newlines.
 */
#include "capture_one/corvane/PrintableDescription.h"

namespace Corvane {

QString printableDescription(const Platform::Error& error) {
    const QString description = error.description();
    const QString reason = error.failureReason();
    const QString suggestion = error.recoverySuggestion();
    // A part is replaced only when it is a null text. An empty text stays, giving an empty line.
    return (description.isNull() ? QStringLiteral("No error description given") : description) +
           QLatin1Char('\n') + (reason.isNull() ? QStringLiteral("No failure reason specified") : reason) +
           QLatin1Char('\n') + (suggestion.isNull() ? QStringLiteral("No suggested recovery") : suggestion);
}

} // namespace Corvane
