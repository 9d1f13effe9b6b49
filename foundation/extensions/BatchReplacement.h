#pragma once

#include "foundation/extensions/RegularExpression.h"

#include <QFlags>
#include <QString>
#include <QStringList>
#include <optional>

namespace TessExtensions {

// The options of a text search.
enum class StringCompareOption : unsigned {
    CaseInsensitive = 0x1,
    Literal = 0x2, // code-unit comparison; always the case here
    Backwards = 0x4,
    Anchored = 0x8, // only at the start of the range (the end with Backwards)
    RegularExpression = 0x400,
};
Q_DECLARE_FLAGS(StringCompareOptions, StringCompareOption)

// Every occurrence of `target` within `range` (the whole text when absent, clamped to the text)
// replaced by `replacement`. With RegularExpression the target is a pattern and the replacement a
// template ("$1", "${name}"); a pattern that does not compile throws RegularExpressionError.
QString replacingOccurrences(const QString& text, const QString& target, const QString& replacement,
                             StringCompareOptions options = {},
                             std::optional<TextRange> range = std::nullopt);

// Input text i gets every occurrence of `target` replaced by replacement i. Throws
// StringReplacementError, before changing anything, when there are fewer replacements than texts;
// extra replacements are not used.
QStringList batchReplacingOccurrences(const QStringList& texts, const QString& target,
                                      const QStringList& replacements, StringCompareOptions options = {},
                                      std::optional<TextRange> range = std::nullopt);

} // namespace TessExtensions

Q_DECLARE_OPERATORS_FOR_FLAGS(TessExtensions::StringCompareOptions)
