/*
 * Wraps ICU regular expressions for QString text. A pattern and its options are compiled once into
 * a CompiledPattern (ICU pattern, group count, named groups), kept in a process-wide cache keyed
 * by source and ICU flags and shared by every RegularExpression built from them. Each search
 * builds a time-limited Matcher that reads the QString's own UTF-16 buffer, and each match becomes
 * a RegularExpressionMatch holding the shared pattern, the text and the ranges of all groups. ICU
 * failures while compiling or matching are thrown as RegularExpressionError;
 * RegularExpressionSearcher keeps one Matcher and reuses it across texts.
 */
#include "foundation/extensions/RegularExpression.h"

#include "platform/concurrency/MutexLocker.h"

#include <QHash>
#include <algorithm>
#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/utext.h>
#include <unicode/utypes.h>

namespace TessExtensions {

namespace Detail {

// Filled in by compile() and handed out only as const, so every holder reads the same unchanging
// data.
struct CompiledPattern {
    QString source;
    std::unique_ptr<icu::RegexPattern> pattern;
    int groupCount = 0;
    // Each name once with its group number, ordered by that number.
    std::vector<std::pair<QString, int>> names;

    // A linear search; absent for a name the pattern does not define.
    std::optional<int> groupNumber(const QString& name) const {
        const auto found =
            std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == name; });
        if (found == names.end()) {
            return std::nullopt;
        }
        return found->second;
    }
};

} // namespace Detail

namespace {

// QString stores UTF-16 units, the same 16-bit units ICU's UChar holds, so the buffer is passed
// without conversion.
const UChar* utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// Each option adds its own ICU flag; the result is part of the cache key, so one source with other
// options is compiled and cached separately.
std::uint32_t icuFlags(RegularExpression::Options options) {
    using Option = RegularExpression::Option;
    std::uint32_t flags = 0;
    if (options.testFlag(Option::CaseInsensitive)) {
        flags |= UREGEX_CASE_INSENSITIVE;
    }
    if (options.testFlag(Option::AllowCommentsAndWhitespace)) {
        flags |= UREGEX_COMMENTS;
    }
    if (options.testFlag(Option::IgnoreMetacharacters)) {
        flags |= UREGEX_LITERAL;
    }
    if (options.testFlag(Option::DotMatchesLineSeparators)) {
        flags |= UREGEX_DOTALL;
    }
    if (options.testFlag(Option::AnchorsMatchLines)) {
        flags |= UREGEX_MULTILINE;
    }
    if (options.testFlag(Option::UseUnixLineSeparators)) {
        flags |= UREGEX_UNIX_LINES;
    }
    if (options.testFlag(Option::UseUnicodeWordBoundaries)) {
        flags |= UREGEX_UWORD;
    }
    return flags;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// ICU has no call that lists the named groups: collect every "(?<name>" candidate of the pattern
// and keep those ICU resolves to a group (candidates inside \Q…\E, classes or comments do not).
std::vector<std::pair<QString, int>> namedGroups(const QString& source, const icu::RegexPattern& pattern) {
    std::vector<std::pair<QString, int>> names;
    qsizetype from = 0;
    while (true) {
        // Example: in "(?<year>\d+)" the scan finds "(?<" at 0, reads "year" up to '>' and asks
        // ICU for its number, 1.
        const qsizetype open = source.indexOf(u"(?<", from);
        if (open < 0) {
            break;
        }
        from = open + 3;
        qsizetype end = from;
        // A lookbehind such as "(?<=" or "(?<!" has no letter after "(?<" and is skipped here.
        if (end >= source.size() || !isAsciiLetter(source[end])) {
            continue;
        }
        while (end < source.size() && (isAsciiLetter(source[end]) || isAsciiDigit(source[end]))) {
            ++end;
        }
        // Letters and digits not closed by '>' are no name, e.g. "(?<a-b>".
        if (end >= source.size() || source[end] != u'>') {
            continue;
        }
        const QString name = source.mid(from, end - from);
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString icuName(false, utf16(name), static_cast<int32_t>(name.size()));
        const int32_t number = pattern.groupNumberFromName(icuName, status);
        // ICU knows no group by this name, as for text inside \Q…\E, a class or a comment.
        if (U_FAILURE(status)) {
            continue;
        }
        // A name found twice is listed once, with the number from its first find.
        const bool known =
            std::any_of(names.begin(), names.end(), [&](const auto& entry) { return entry.first == name; });
        if (!known) {
            names.emplace_back(name, number);
        }
    }
    // Candidates are found in text order; sorting puts them in group-number order.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return names;
}

std::shared_ptr<const Detail::CompiledPattern> compile(const QString& source, std::uint32_t flags) {
    UParseError parseError{};
    // An offset that stays -1 means ICU gave no position, and the message then names none.
    parseError.line = -1;
    parseError.offset = -1;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString icuSource(false, utf16(source), static_cast<int32_t>(source.size()));
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icuSource, flags, parseError, status));
    // The throw comes before anything is cached, so a bad pattern is compiled again, and fails
    // again, each time it is asked for.
    if (U_FAILURE(status) || !pattern) {
        throw RegularExpressionError(source, status, parseError.offset, false);
    }
    auto compiled = std::make_shared<Detail::CompiledPattern>();
    compiled->source = source;
    // Only a matcher knows the group count.
    const std::unique_ptr<icu::RegexMatcher> probe(pattern->matcher(status));
    if (U_FAILURE(status) || !probe) {
        throw RegularExpressionError(source, status, -1, false);
    }
    // Group 0, the whole match, is not counted, so ranges() reads groupCount + 1 entries.
    compiled->groupCount = probe->groupCount();
    compiled->names = namedGroups(source, *pattern);
    // Moved in only after namedGroups has used the pattern.
    compiled->pattern = std::move(pattern);
    return compiled;
}

// Compiled patterns shared across the process; results do not depend on whether a pattern came from
// here. Bounded by dropping everything once full, which keeps the hot few cheap.
class PatternCache {
public:
    // Lookup and insert each hold the lock, but compiling runs outside it, so two threads may
    // compile the same key at once; the later insert replaces the earlier, and both results are
    // equivalent.
    std::shared_ptr<const Detail::CompiledPattern> get(const QString& source, std::uint32_t flags) {
        const Key key{source, flags};
        {
            const Platform::MutexLocker lock(m_mutex);
            if (const auto found = m_entries.constFind(key); found != m_entries.constEnd()) {
                return found.value();
            }
        }
        auto compiled = compile(source, flags);
        const Platform::MutexLocker lock(m_mutex);
        // Example: with 256 entries, a new key empties the cache and becomes its only entry;
        // patterns already handed out stay alive through their shared pointers.
        if (m_entries.size() >= capacity) {
            m_entries.clear();
        }
        m_entries.insert(key, compiled);
        return compiled;
    }

    // A function-local static, built on first use with thread-safe initialization.
    static PatternCache& shared() {
        static PatternCache cache;
        return cache;
    }

private:
    using Key = std::pair<QString, std::uint32_t>;
    static constexpr qsizetype capacity = 256;
    Platform::Mutex m_mutex;
    QHash<Key, std::shared_ptr<const Detail::CompiledPattern>> m_entries GUARDED_BY(m_mutex);
};

// One matcher over the text's own UTF-16 buffer (no copy), limited in time.
class Matcher {
public:
    // The UText wraps the text's buffer, the matcher is then set to it and given the time limit;
    // each step's status is checked and thrown as a matching error.
    Matcher(const Detail::CompiledPattern& compiled, const QString& text, std::int32_t timeLimit)
        : m_compiled(compiled) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUChars(&m_text, utf16(text), static_cast<int64_t>(text.size()), &status);
        check(status);
        m_matcher.reset(compiled.pattern->matcher(status));
        check(status);
        m_matcher->reset(&m_text);
        // ICU treats a limit of 0 as no limit; running past the limit fails with U_REGEX_TIME_OUT.
        m_matcher->setTimeLimit(timeLimit, status);
        check(status);
    }
    ~Matcher() {
        // The matcher is released before the UText it reads is closed.
        m_matcher.reset();
        utext_close(&m_text);
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // Searches `text` from now on; the text must outlive the searches.
    void reset(const QString& text) {
        UErrorCode status = U_ZERO_ERROR;
        // Opening into the same UText reuses it for the new buffer, so the previous text is no
        // longer read.
        utext_openUChars(&m_text, utf16(text), static_cast<int64_t>(text.size()), &status);
        check(status);
        m_matcher->reset(&m_text);
    }

    bool find(qsizetype from) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU's find at an index resets the matcher and starts there, so earlier finds are
        // forgotten.
        const bool found = m_matcher->find(static_cast<int64_t>(from), status);
        check(status);
        return found;
    }

    bool findNext() {
        UErrorCode status = U_ZERO_ERROR;
        // Continues from where the previous match ended.
        const bool found = m_matcher->find(status);
        check(status);
        return found;
    }

    bool matchesEntirely() {
        UErrorCode status = U_ZERO_ERROR;
        // True only when the pattern spans the whole text, not part of it.
        const bool matched = m_matcher->matches(status);
        check(status);
        return matched;
    }

    // Example: pattern "a(\d)", template "<$1>" and text "xa1ya2" give "x<1>y<2>";
    // appendReplacement copies the text since the last match and then the template with its groups
    // filled in.
    QString replaceAll(const QString& replacementTemplate) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString icuTemplate(false, utf16(replacementTemplate),
                                             static_cast<int32_t>(replacementTemplate.size()));
        icu::UnicodeString result;
        // Starts from the beginning whatever earlier finds were made.
        m_matcher->reset();
        while (m_matcher->find(status) && U_SUCCESS(status)) {
            m_matcher->appendReplacement(result, icuTemplate, status);
            check(status);
        }
        // A failure that ended the loop, such as a time-out, is thrown here instead of returning a
        // partial result.
        check(status);
        m_matcher->appendTail(result);
        return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
    }

    std::vector<std::optional<TextRange>> ranges() const {
        std::vector<std::optional<TextRange>> result;
        result.reserve(static_cast<std::size_t>(m_compiled.groupCount) + 1);
        for (int group = 0; group <= m_compiled.groupCount; ++group) {
            UErrorCode status = U_ZERO_ERROR;
            const int64_t start = m_matcher->start64(group, status);
            const int64_t end = m_matcher->end64(group, status);
            check(status);
            // A group that took no part has start -1: for "(x)?y" on "y", group 1 is absent while
            // group 0 is {0, 1}.
            if (start < 0) {
                result.emplace_back(std::nullopt);
            } else {
                result.emplace_back(
                    TextRange{static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)});
            }
        }
        return result;
    }

private:
    void check(UErrorCode status) const {
        if (U_FAILURE(status)) {
            // Every failure through check is reported as happening while matching, so
            // describeFailure words it as a match failure or time-out.
            throw RegularExpressionError(m_compiled.source, status, -1, true);
        }
    }

    // Borrowed: every caller keeps the CompiledPattern alive, through a shared pointer, for as
    // long as the Matcher exists.
    const Detail::CompiledPattern& m_compiled;
    UText m_text = UTEXT_INITIALIZER;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

// A time-out while matching, another matching failure, and a compile failure with or without an
// offset each get their own message, with ICU's name for the error code.
QString describeFailure(const QString& pattern, int errorCode, qint64 offset, bool whileMatching) {
    const QString name = QString::fromLatin1(u_errorName(static_cast<UErrorCode>(errorCode)));
    if (whileMatching) {
        if (errorCode == U_REGEX_TIME_OUT) {
            return QStringLiteral("Matching the regular expression \"%1\" timed out (%2).")
                .arg(pattern, name);
        }
        return QStringLiteral("Matching the regular expression \"%1\" failed (%2).").arg(pattern, name);
    }
    if (offset >= 0) {
        return QStringLiteral("The regular expression \"%1\" does not compile (%2 at offset %3).")
            .arg(pattern, name)
            .arg(offset);
    }
    return QStringLiteral("The regular expression \"%1\" does not compile (%2).").arg(pattern, name);
}

} // namespace

// The message is built from the arguments before they are moved into the members.
RegularExpressionError::RegularExpressionError(QString pattern, int errorCode, qint64 offset,
                                               bool whileMatching)
    : Platform::Error(describeFailure(pattern, errorCode, offset, whileMatching))
    , m_pattern(std::move(pattern))
    , m_errorCode(errorCode)
    , m_offset(offset) {}

QString RegularExpressionError::errorName() const {
    return QString::fromLatin1(u_errorName(static_cast<UErrorCode>(m_errorCode)));
}

bool RegularExpressionError::isTimeOut() const {
    return m_errorCode == U_REGEX_TIME_OUT;
}

RegularExpressionMatch::RegularExpressionMatch(std::shared_ptr<const Detail::CompiledPattern> pattern,
                                               QString text, std::vector<std::optional<TextRange>> ranges)
    : m_pattern(std::move(pattern))
    , m_text(std::move(text))
    , m_ranges(std::move(ranges)) {}

int RegularExpressionMatch::groupCount() const {
    return m_pattern->groupCount;
}

const std::vector<std::pair<QString, int>>& RegularExpressionMatch::groupNames() const {
    return m_pattern->names;
}

std::optional<int> RegularExpressionMatch::groupNumber(const QString& name) const {
    return m_pattern->groupNumber(name);
}

std::optional<TextRange> RegularExpressionMatch::range(int group) const {
    // Negative numbers and numbers past the last group give absent, the same as a group that took
    // no part.
    if (group < 0 || static_cast<std::size_t>(group) >= m_ranges.size()) {
        return std::nullopt;
    }
    return m_ranges[static_cast<std::size_t>(group)];
}

std::optional<TextRange> RegularExpressionMatch::range(const QString& name) const {
    const auto number = groupNumber(name);
    // A name the pattern does not define gives absent rather than an error.
    return number ? range(*number) : std::nullopt;
}

std::optional<QString> RegularExpressionMatch::matchedString(int group) const {
    const auto found = range(group);
    if (!found) {
        return std::nullopt;
    }
    // mid() of an empty range is a null QString; callers tell "" from absent, so keep it non-null.
    return found->length == 0 ? QStringLiteral("") : m_text.mid(found->location, found->length);
}

std::optional<QString> RegularExpressionMatch::matchedString(const QString& name) const {
    const auto number = groupNumber(name);
    return number ? matchedString(*number) : std::nullopt;
}

// Compiling can throw RegularExpressionError here, so an expression that exists always holds a
// compiled pattern.
RegularExpression::RegularExpression(const QString& pattern, Options options, std::int32_t timeLimit)
    : m_compiled(PatternCache::shared().get(pattern, icuFlags(options)))
    , m_options(options)
    , m_timeLimit(timeLimit) {}

const QString& RegularExpression::pattern() const {
    return m_compiled->source;
}

int RegularExpression::captureGroupCount() const {
    return m_compiled->groupCount;
}

const std::vector<std::pair<QString, int>>& RegularExpression::captureGroupNames() const {
    return m_compiled->names;
}

std::optional<int> RegularExpression::groupNumber(const QString& name) const {
    return m_compiled->groupNumber(name);
}

std::optional<RegularExpressionMatch> RegularExpression::firstMatch(const QString& text,
                                                                    qsizetype from) const {
    // A start outside 0…size gives no match instead of an ICU error; from == size is allowed, so a
    // pattern that matches empty text matches at the end.
    if (from < 0 || from > text.size()) {
        return std::nullopt;
    }
    Matcher matcher(*m_compiled, text, m_timeLimit);
    if (!matcher.find(from)) {
        return std::nullopt;
    }
    // The match keeps the shared pattern, so its group names stay valid after this expression is
    // gone.
    return RegularExpressionMatch(m_compiled, text, matcher.ranges());
}

std::vector<RegularExpressionMatch> RegularExpression::matches(const QString& text, qsizetype from) const {
    std::vector<RegularExpressionMatch> result;
    if (from < 0 || from > text.size()) {
        return result;
    }
    Matcher matcher(*m_compiled, text, m_timeLimit);
    // Each match is searched for after the previous one and gets its own ranges.
    for (bool found = matcher.find(from); found; found = matcher.findNext()) {
        result.push_back(RegularExpressionMatch(m_compiled, text, matcher.ranges()));
    }
    return result;
}

// Builds a new matcher on each call; RegularExpressionSearcher reuses one instead.
bool RegularExpression::hasMatch(const QString& text) const {
    Matcher matcher(*m_compiled, text, m_timeLimit);
    return matcher.find(0);
}

// compiled is declared before matcher, so it is set first and the matcher's reference to *compiled
// is valid.
struct RegularExpressionSearcher::State {
    State(std::shared_ptr<const Detail::CompiledPattern> pattern, std::int32_t timeLimit)
        : compiled(std::move(pattern))
        , matcher(*compiled, QString(), timeLimit) {}

    std::shared_ptr<const Detail::CompiledPattern> compiled;
    Matcher matcher;
};

RegularExpressionSearcher::RegularExpressionSearcher(const RegularExpression& expression)
    : m_state(std::make_unique<State>(expression.m_compiled, expression.m_timeLimit)) {}

RegularExpressionSearcher::~RegularExpressionSearcher() = default;
// Matcher can be neither copied nor moved, so keeping State behind a unique pointer is what lets
// the searcher move.
RegularExpressionSearcher::RegularExpressionSearcher(RegularExpressionSearcher&&) noexcept = default;
RegularExpressionSearcher&
RegularExpressionSearcher::operator=(RegularExpressionSearcher&&) noexcept = default;

bool RegularExpressionSearcher::hasMatch(const QString& text) {
    // After returning, the matcher still refers to text's buffer, but it is reset to the next text
    // before it reads again.
    m_state->matcher.reset(text);
    return m_state->matcher.find(0);
}

bool RegularExpression::matchesEntirely(const QString& text) const {
    Matcher matcher(*m_compiled, text, m_timeLimit);
    return matcher.matchesEntirely();
}

QString RegularExpression::replacingMatches(const QString& text, const QString& replacementTemplate) const {
    Matcher matcher(*m_compiled, text, m_timeLimit);
    return matcher.replaceAll(replacementTemplate);
}

QString RegularExpression::escapedPattern(const QString& text) {
    // Space and '#' are escaped so the result stays literal when AllowCommentsAndWhitespace makes
    // ICU skip whitespace and treat '#' as the start of a comment.
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-/#&~ \t\n\r");
    QString result;
    // Each input unit becomes at most two, so twice the size is enough.
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'\t') {
            result += u"\\t";
        } else if (c == u'\n') {
            result += u"\\n";
        } else if (c == u'\r') {
            result += u"\\r";
        } else {
            if (special.contains(c)) {
                result += u'\\';
            }
            result += c;
        }
    }
    return result;
}

} // namespace TessExtensions
