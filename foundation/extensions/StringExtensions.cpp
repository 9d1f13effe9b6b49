/*
 * String helpers for counters at the end of names, camel-case splitting, padding digit runs,
 * trimming, quoting, path extensions and regular-expression lookups. Caller-supplied patterns go
 * through compiled(), which turns a compile error into an absent expression, so each caller falls
 * back: it appends the start number, returns absent or returns false. A RegularExpressionError
 * raised while matching is not caught and reaches the caller. readInteger parses counter digits
 * itself, taking only ASCII digits and values that fit in 64 bits.
 */
#include "foundation/extensions/StringExtensions.h"

#include "foundation/extensions/CounterFormat.h"
#include "foundation/extensions/RegularExpression.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <limits>

namespace TessExtensions {

namespace {

std::optional<RegularExpression> compiled(const QString& pattern) {
    try {
        return RegularExpression(pattern);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
}

// `characters` is a set: each end loses every character found anywhere in it, so a delimiter "-_"
// trims both '-' and '_'.
QString trimmingCharacters(const QString& text, const QString& characters) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && characters.contains(text[from])) {
        ++from;
    }
    while (to > from && characters.contains(text[to - 1])) {
        --to;
    }
    return text.mid(from, to - from);
}

// Decimal with an optional sign, digits 0-9 only, within 64 bits.
std::optional<std::int64_t> readInteger(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (text[0] == u'+' || text[0] == u'-') {
        i = 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    // A negative number may reach 2^63, the magnitude of INT64_MIN; a positive one stops at
    // INT64_MAX.
    const std::uint64_t limit = negative
                                    ? std::uint64_t{1} << 63
                                    : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - u'0');
        // Checks magnitude*10+digit <= limit before multiplying. For "9223372036854775808" the
        // last step compares 922337203685477580 with (…807-8)/10 = 922337203685477579 and rejects.
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // A magnitude of 2^63 cannot be negated as int64_t, so it maps straight to the minimum.
        return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                     : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

bool isUpperCase(char32_t scalar) {
    const auto category = QChar::category(scalar);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase;
}

} // namespace

QString incrementingCounter(const QString& text, std::int64_t start, std::int64_t step, const QString& format,
                            const QString& delimiter) {
    const CounterFormat counter(format);
    const auto appendStart = [&] { return text + delimiter + counter.format(start); };
    // The delimiter is put in front of "\d+$" unescaped, so its metacharacters take effect.
    const auto expression = compiled(delimiter + QStringLiteral("\\d+$"));
    if (!expression) {
        return appendStart();
    }
    const auto match = expression->firstMatch(text);
    if (!match) {
        return appendStart();
    }
    const TextRange range = *match->range();
    // For "Pattern 9" the match is " 9" at 7 with length 2. Trimming the delimiter leaves "9", so
    // next becomes 10. If the trimmed text holds anything but digits, the start number is appended
    // instead.
    const auto number = readInteger(trimmingCharacters(*match->matchedString(), delimiter));
    std::int64_t next = 0;
    // A number at the int64 limit with step 1 overflows: "x 9223372036854775807" gives "x
    // 9223372036854775807 1".
    if (!number || __builtin_add_overflow(*number, step, &next)) {
        return appendStart();
    }
    // The match is cut out, keeping any text after it, and the delimiter plus the formatted number
    // go on the end.
    return text.left(range.location) + text.mid(range.end()) + delimiter + counter.format(next);
}

void incrementCounter(QString& text, std::int64_t start, std::int64_t step, const QString& format,
                      const QString& delimiter) {
    text = incrementingCounter(text, start, step, format, delimiter);
}

QString camelCaps(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const auto scalars = text.toUcs4();
    // The first scalar is copied as it stands and never gets a space before it.
    QString output = QString::fromUcs4(reinterpret_cast<const char32_t*>(&scalars[0]), 1);
    for (qsizetype i = 1; i < scalars.size(); ++i) {
        const char32_t scalar = scalars[i];
        // For "URLPath": 'R' gets a space because "U" is the only grapheme. 'L' and 'P' follow
        // capitals and get none. The result is "U RLPath".
        if (isUpperCase(scalar)) {
            // The previous character is the last grapheme of the output; its first scalar decides.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, output);
            graphemes.toEnd();
            const qsizetype lastStart = graphemes.toPreviousBoundary();
            const char32_t previous = QStringView(output).mid(lastStart).toUcs4().front();
            const bool singleCharacter = lastStart == 0;
            if (!isUpperCase(previous) || singleCharacter) {
                output.append(u' ');
            }
        }
        output.append(QString::fromUcs4(&scalar, 1));
    }
    return output;
}

QString paddingNumbers(const QString& text, std::int64_t length, const QString& pad) {
    static const RegularExpression digits(QStringLiteral("\\d+"));
    QString result = text;
    const auto runs = digits.matches(text);
    // Runs are handled from last to first, so inserting padding never shifts the ranges still to
    // come.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const TextRange range = *run->range();
        // The length is counted in scalars, so a digit outside the BMP counts once. For "a5b12",
        // length 3 and pad "0", the result is "a005b012".
        const auto runLength =
            static_cast<std::int64_t>(QStringView(text).mid(range.location, range.length).toUcs4().size());
        if (runLength < length) {
            result.insert(range.location, pad.repeated(static_cast<qsizetype>(length - runLength)));
        }
    }
    return result;
}

void padNumbers(QString& text, std::int64_t length, const QString& pad) {
    text = paddingNumbers(text, length, pad);
}

QString minified(const QString& text) {
    QString result = text;
    return result.remove(u'\n');
}

QString trimmingWhiteSpace(const QString& text) {
    // A tab is not in the Separator_Space category, so it is listed on its own; line feeds are in
    // neither and stay.
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from])) {
        ++from;
    }
    while (to > from && isBlank(text[to - 1])) {
        --to;
    }
    return text.mid(from, to - from);
}

QString quotedForm(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    result.append(u'"');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            result.append(u'\\');
        }
        result.append(c);
    }
    result.append(u'"');
    return result;
}

QString pathExtension(const QString& text) {
    // Takes the last dot anywhere in the text: "archive.tar.gz" gives "gz".
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot < 0 ? QString() : text.mid(dot + 1);
}

QString deletingPathExtension(const QString& text) {
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot < 0 ? QString() : text.left(dot);
}

void deletePathExtension(QString& text) {
    text = deletingPathExtension(text);
}

QString appendingPathExtension(const QString& text, const QString& extension) {
    // Adds a dot only when the extension has none, so "a" with "txt" or ".txt" both give "a.txt".
    return extension.startsWith(u'.') ? text + extension : text + u'.' + extension;
}

void appendPathExtension(QString& text, const QString& extension) {
    text = appendingPathExtension(text, extension);
}

bool hasPathExtension(const QString& text, const QString& extension) {
    const QString wanted = extension.startsWith(u'.') ? extension.mid(1) : extension;
    return pathExtension(text) == wanted;
}

std::optional<QString> substring(const QString& text, const QString& expression) {
    const auto regex = compiled(expression);
    if (!regex) {
        return std::nullopt;
    }
    const auto match = regex->firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    // With exactly one group its text is returned. That can be absent when the group took no part
    // in the match.
    return match->matchedString(regex->captureGroupCount() == 1 ? 1 : 0);
}

bool matches(const QString& text, const QString& regex) {
    const auto expression = compiled(regex);
    return expression && expression->hasMatch(text);
}

} // namespace TessExtensions
