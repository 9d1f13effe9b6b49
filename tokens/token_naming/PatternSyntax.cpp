/*
 * Splits a token's parameter text into its parameters and writes a token back in canonical form.
 */
#include "tokens/token_naming/PatternSyntax.h"

namespace Quillmark {

QStringList splitParameters(const QString& parameterText) {
    // The separator takes precedence, and blanks then stay inside parameters. For example, "a b"
    // U+001E "c" gives ["a b", "c"], while "a b" gives ["a", "b"].
    if (parameterText.contains(parameterSeparator)) {
        return parameterText.split(parameterSeparator, Qt::KeepEmptyParts);
    }
    return parameterText.split(u' ', Qt::KeepEmptyParts);
}

bool isBlankSeparatedList(const QString& parameterText) {
    return !parameterText.contains(parameterSeparator) && parameterText.contains(u' ');
}

QString writeToken(const QString& prefix, const QStringList& parameters) {
    if (parameters.isEmpty()) {
        return QStringLiteral("{") + prefix + QStringLiteral("}");
    }
    // Parameters are always joined with the separator, never with blanks, so a parameter that
    // holds a blank comes back whole when the token is read again.
    return QStringLiteral("{") + prefix + QStringLiteral(" ") + parameters.join(parameterSeparator) +
           QStringLiteral("}");
}

} // namespace Quillmark
