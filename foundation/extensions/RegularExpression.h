#pragma once

#include "platform/core/Error.h"

#include <QFlags>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace TessExtensions {

namespace Detail {
struct CompiledPattern;
} // namespace Detail

// A range of UTF-16 code units in the searched text (QString indices).
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A pattern that does not compile, or a match that failed (time-out, stack overflow).
class RegularExpressionError : public Platform::Error {
public:
    // offset is the UTF-16 offset in the pattern where compiling failed, or -1 when not known.
    RegularExpressionError(QString pattern, int errorCode, qint64 offset, bool whileMatching);

    const QString& pattern() const { return m_pattern; }
    // ICU's UErrorCode and its name (for instance "U_REGEX_MISMATCHED_PAREN").
    int errorCode() const { return m_errorCode; }
    QString errorName() const;
    qint64 offset() const { return m_offset; }
    bool isTimeOut() const;

private:
    QString m_pattern;
    int m_errorCode;
    qint64 m_offset;
};

// One match of a RegularExpression. Holds the searched text (implicitly shared, not copied).
class RegularExpressionMatch {
public:
    // Number of capture groups of the expression (group 0, the whole match, not counted).
    int groupCount() const;
    // Names of the named groups with their numbers, in group order.
    const std::vector<std::pair<QString, int>>& groupNames() const;
    std::optional<int> groupNumber(const QString& name) const;

    // The range of a group; absent when the group took no part in the match (which differs from an
    // empty match) or when there is no such group.
    std::optional<TextRange> range(int group = 0) const;
    std::optional<TextRange> range(const QString& name) const;

    // The text of a group; absent when the group took no part in the match or does not exist,
    // "" when it matched the empty text.
    std::optional<QString> matchedString(int group = 0) const;
    std::optional<QString> matchedString(const QString& name) const;

    const QString& searchedText() const { return m_text; }

private:
    friend class RegularExpression;
    RegularExpressionMatch(std::shared_ptr<const Detail::CompiledPattern> pattern, QString text,
                           std::vector<std::optional<TextRange>> ranges);

    std::shared_ptr<const Detail::CompiledPattern> m_pattern;
    QString m_text;
    std::vector<std::optional<TextRange>> m_ranges;
};

// An ICU regular expression, matched directly on the QString's UTF-16 buffer. Immutable: one
// instance may be used from many threads at once (the compiled pattern is shared, every call makes
// its own matcher). Every match runs under ICU's time limit so no pattern can hang the caller; a
// time-out throws RegularExpressionError.
class RegularExpression {
public:
    enum class Option : std::uint32_t {
        CaseInsensitive = 0x1,
        AllowCommentsAndWhitespace = 0x2,
        IgnoreMetacharacters = 0x4, // the pattern is a literal text
        DotMatchesLineSeparators = 0x8,
        AnchorsMatchLines = 0x10,
        UseUnixLineSeparators = 0x20,
        UseUnicodeWordBoundaries = 0x40,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // ICU time-limit steps (roughly milliseconds) allowed per match call.
    static constexpr std::int32_t defaultTimeLimit = 5000;

    // Throws RegularExpressionError when the pattern does not compile.
    explicit RegularExpression(const QString& pattern, Options options = {},
                               std::int32_t timeLimit = defaultTimeLimit);

    const QString& pattern() const;
    Options options() const { return m_options; }
    std::int32_t timeLimit() const { return m_timeLimit; }

    int captureGroupCount() const;
    const std::vector<std::pair<QString, int>>& captureGroupNames() const;
    std::optional<int> groupNumber(const QString& name) const;

    // The first match starting at or after the UTF-16 offset `from`; absent when there is none or
    // `from` lies outside the text.
    std::optional<RegularExpressionMatch> firstMatch(const QString& text, qsizetype from = 0) const;
    // Every match in text order.
    std::vector<RegularExpressionMatch> matches(const QString& text, qsizetype from = 0) const;
    // True when the text contains a match.
    bool hasMatch(const QString& text) const;
    // True when the whole text matches.
    bool matchesEntirely(const QString& text) const;

    // Every match replaced by the template, in which "$n" and "${name}" stand for a group's text
    // and a backslash quotes the next character.
    QString replacingMatches(const QString& text, const QString& replacementTemplate) const;

    // The pattern text that matches `text` literally.
    static QString escapedPattern(const QString& text);

private:
    friend class RegularExpressionSearcher;

    std::shared_ptr<const Detail::CompiledPattern> m_compiled;
    Options m_options;
    std::int32_t m_timeLimit;
};

// Tests many texts against one expression with one matcher, which costs more to make
// than a search of a short text. For one thread at a time.
class RegularExpressionSearcher {
public:
    explicit RegularExpressionSearcher(const RegularExpression& expression);
    ~RegularExpressionSearcher();
    RegularExpressionSearcher(RegularExpressionSearcher&&) noexcept;
    RegularExpressionSearcher& operator=(RegularExpressionSearcher&&) noexcept;

    // As RegularExpression::hasMatch.
    bool hasMatch(const QString& text);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace TessExtensions

Q_DECLARE_OPERATORS_FOR_FLAGS(TessExtensions::RegularExpression::Options)
