#pragma once

#include <QString>
#include <QStringList>

namespace Quillmark {

// A token is written "{" prefix "}" or "{" prefix " " parameters "}", the parameters separated
// by the record separator; everything else in a pattern is literal text.
inline constexpr QChar parameterSeparator = QChar(0x1E);

// Finds token occurrences (ICU syntax, no options). Group 1 "Prefix", group 2 "Parameters".
inline constexpr const char16_t* tokenExpressionPattern =
    u"\\{\\s*(?<Prefix>[\\w]+) ?(?<Parameters>.*?)\\s*\\}";

// The parameter list of a token's parameter text: split at U+001E when it holds one, else at
// every blank; empty pieces stay, and an empty text gives one empty parameter.
QStringList splitParameters(const QString& parameterText);

// Whether the text uses the blank-separated form with more than one parameter.
bool isBlankSeparatedList(const QString& parameterText);

// The canonical written form of a token.
QString writeToken(const QString& prefix, const QStringList& parameters);

} // namespace Quillmark
