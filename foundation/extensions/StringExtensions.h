#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace TessExtensions {

// The text with its trailing number (after `delimiter`) raised by `step`, or with `delimiter` and
// `start` appended when it has none: "Pattern" → "Pattern 1", "Pattern 9" → "Pattern 10".
// The delimiter is used as a regular expression as it stands. `format` must be a printf format of
// exactly one integer conversion (CounterFormatError otherwise). A trailing number that does not
// read as a 64-bit integer, or would overflow when raised, counts as none.
QString incrementingCounter(const QString& text, std::int64_t start = 1, std::int64_t step = 1,
                            const QString& format = QStringLiteral("%01d"),
                            const QString& delimiter = QStringLiteral(" "));
void incrementCounter(QString& text, std::int64_t start = 1, std::int64_t step = 1,
                      const QString& format = QStringLiteral("%01d"),
                      const QString& delimiter = QStringLiteral(" "));

// Words of a camel-case name: "ColorTag" → "Color Tag"; a capital at the start stands alone
// ("URLPath" → "U RLPath").
QString camelCaps(const QString& text);

// Every run of decimal digits shorter than `length` gets `pad` repeated in front of it.
QString paddingNumbers(const QString& text, std::int64_t length, const QString& pad);
void padNumbers(QString& text, std::int64_t length, const QString& pad);

// The text without line feeds (carriage returns stay).
QString minified(const QString& text);
// The text without blanks and tabs at both ends (line breaks stay).
QString trimmingWhiteSpace(const QString& text);
// The text in double quotes with every backslash and double quote escaped by a backslash.
QString quotedForm(const QString& text);

QString pathExtension(const QString& text);
QString deletingPathExtension(const QString& text);
void deletePathExtension(QString& text);
QString appendingPathExtension(const QString& text, const QString& extension);
void appendPathExtension(QString& text, const QString& extension);
// Exact, case-sensitive; a leading "." of `extension` is ignored.
bool hasPathExtension(const QString& text, const QString& extension);

// The first match of `expression` in the text: the text of its capture group when it has exactly
// one (absent when that group took no part), else of the whole match. Absent when the expression
// does not compile or nothing matches.
std::optional<QString> substring(const QString& text, const QString& expression);

// Whether the text contains a match of `regex`; an expression that does not compile matches nothing.
bool matches(const QString& text, const QString& regex);

} // namespace TessExtensions
