#pragma once

#include <QString>

namespace Quillmark {
class TokenContext;
}

namespace Keelstone {

// Whether session tokens render as pieces of a regular expression: the context's flag
// "renderTokenRegex".
bool rendersRegularExpression(const Quillmark::TokenContext& context);

// A regular expression that matches exactly the text: the text between "\Q" and "\E", every
// "\E" inside it written as "\E\\E\Q" so that no value can end the quote early.
QString quotedLiteral(const QString& text);

// A value as a token renders it: unchanged as plain text, quoted literally inside a regular
// expression. Names of shots and files may hold any character, and must match only themselves.
QString renderedValue(const Quillmark::TokenContext& context, const QString& value);

} // namespace Keelstone
