/*
 * Builds the brace-wrapped description of collected parameters, joined with the pattern syntax's
 * parameter separator.
 */
#include "tokens/token_naming/TokenParamCollector.h"

#include "tokens/token_naming/PatternSyntax.h"

namespace Quillmark {

QString TokenParamCollector::description() const {
    return QStringLiteral("{") + prefix + QStringLiteral(" ") + params.join(parameterSeparator) +
           QStringLiteral("}");
}

} // namespace Quillmark
