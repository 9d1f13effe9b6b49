/*
 * Shared rendering of session values, either as plain text or as exact-match regular-expression
 * literals.
 */
#include "session_core/tokens/SessionRendering.h"

#include "tokens/token_naming/TokenContext.h"

namespace Keelstone {

bool rendersRegularExpression(const Quillmark::TokenContext& context) {
    return context.boolValue(QStringLiteral("renderTokenRegex"));
}

QString quotedLiteral(const QString& text) {
    QString quoted = text;
    // For example, A\E.* becomes \QA\E\\E\Q.*\E, which matches the text A\E.* exactly.
    quoted.replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\E\\Q"));
    return QStringLiteral("\\Q") + quoted + QStringLiteral("\\E");
}

QString renderedValue(const Quillmark::TokenContext& context, const QString& value) {
    return rendersRegularExpression(context) ? quotedLiteral(value) : value;
}

} // namespace Keelstone
