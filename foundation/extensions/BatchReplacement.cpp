/*
 * Replaces occurrences of a target, literally or as a regular expression, within an optional
 * sub-range of a string, and applies one target across a list of texts that each have their own
 * replacement. batchReplacingOccurrences calls replacingOccurrences once per text. That call cuts
 * out the range and hands it to replaceLiteral or replaceRegex according to the options. It then
 * splices the result back between the untouched prefix and suffix.
 */
#include "foundation/extensions/BatchReplacement.h"

#include "foundation/extensions/StringReplacementError.h"

#include <algorithm>

namespace TessExtensions {

namespace {

QString replaceLiteral(const QString& text, const QString& target, const QString& replacement,
                       StringCompareOptions options) {
    const auto sensitivity =
        options.testFlag(StringCompareOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Anchored replaces at most one occurrence, at the start, or at the end with Backwards:
    // "foobar" with target "bar" backwards keeps left(6 - 3) = "foo" and appends the replacement.
    if (options.testFlag(StringCompareOption::Anchored)) {
        const bool backwards = options.testFlag(StringCompareOption::Backwards);
        const bool hit =
            backwards ? text.endsWith(target, sensitivity) : text.startsWith(target, sensitivity);
        if (!hit) {
            return text;
        }
        return backwards ? text.left(text.size() - target.size()) + replacement
                         : replacement + text.mid(target.size());
    }
    QString result = text;
    return result.replace(target, replacement, sensitivity);
}

QString replaceRegex(const QString& text, const QString& pattern, const QString& replacement,
                     StringCompareOptions options) {
    RegularExpression::Options regexOptions;
    if (options.testFlag(StringCompareOption::CaseInsensitive)) {
        regexOptions |= RegularExpression::Option::CaseInsensitive;
    }
    QString source = pattern;
    if (options.testFlag(StringCompareOption::Anchored)) {
        // The non-capturing group keeps the anchor on the whole pattern, so "a|b" becomes
        // \A(?:a|b) rather than anchoring only its first branch.
        source = options.testFlag(StringCompareOption::Backwards) ? QStringLiteral("(?:%1)\\z").arg(pattern)
                                                                  : QStringLiteral("\\A(?:%1)").arg(pattern);
        // A pattern that does not compile on its own must report its own error, not the wrapper's.
        RegularExpression check(pattern, regexOptions);
    }
    return RegularExpression(source, regexOptions).replacingMatches(text, replacement);
}

} // namespace

QString replacingOccurrences(const QString& text, const QString& target, const QString& replacement,
                             StringCompareOptions options, std::optional<TextRange> range) {
    qsizetype from = 0;
    qsizetype to = text.size();
    if (range) {
        // The end is clamped no lower than from, so the slice length is never negative: for a text
        // of length 5, location 3 and end 13 give from 3 and to 5.
        from = std::clamp<qsizetype>(range->location, 0, text.size());
        to = std::clamp<qsizetype>(range->end(), from, text.size());
    }
    const QString part = text.mid(from, to - from);
    QString replaced;
    if (options.testFlag(StringCompareOption::RegularExpression)) {
        replaced = replaceRegex(part, target, replacement, options);
    } else if (target.isEmpty()) {
        return text;
    } else {
        replaced = replaceLiteral(part, target, replacement, options);
    }
    return text.left(from) + replaced + text.mid(to);
}

QStringList batchReplacingOccurrences(const QStringList& texts, const QString& target,
                                      const QStringList& replacements, StringCompareOptions options,
                                      std::optional<TextRange> range) {
    // Checked before the loop, so a short list throws with no text replaced.
    if (replacements.size() < texts.size()) {
        throw StringReplacementError::tooManyElements(texts.size(), replacements.size());
    }
    QStringList result;
    result.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        result.append(replacingOccurrences(texts[i], target, replacements[i], options, range));
    }
    return result;
}

} // namespace TessExtensions
