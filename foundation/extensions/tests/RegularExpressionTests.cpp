/*
 * Exercises the regular-expression wrapper. A pattern that fails to compile throws
 * RegularExpressionError carrying the engine's status name, the pattern and an offset. Matches
 * report UTF-16 ranges, and groups, whether named or numbered, tell an absent group from an empty
 * one. Options change matching, and a time limit turns runaway backtracking into the same error
 * type. A RegularExpressionSearcher must answer like its expression across texts of changing
 * length, and one expression is shared by eight threads. Most tests run a table of cases through
 * one loop, with SCOPED_TRACE naming the failing case.
 */
#include "foundation/extensions/RegularExpression.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using TessExtensions::RegularExpression;
using TessExtensions::RegularExpressionError;
using TessExtensions::TextRange;

namespace {

// Each pattern must fail in the constructor, so reaching ADD_FAILURE means it compiled. The catch
// checks that the description carries both the status name and the word "offset", that these
// compile failures are not flagged as time-outs, and that reading the description through the
// Platform::Error base gives the same text.
TEST(RegularExpression, PatternThatDoesNotCompileThrowsWithNameAndOffset) {
    struct Case {
        QString pattern;
        QString errorName;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("("), QStringLiteral("U_REGEX_MISMATCHED_PAREN")},
        {QStringLiteral("a{2,1}"), QStringLiteral("U_REGEX_MAX_LT_MIN")},
        {QStringLiteral("[ab"), QStringLiteral("U_REGEX_MISSING_CLOSE_BRACKET")},
        {QStringLiteral("*a"), QStringLiteral("U_REGEX_RULE_SYNTAX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        try {
            RegularExpression expression(c.pattern);
            ADD_FAILURE() << "compiled";
        } catch (const RegularExpressionError& error) {
            EXPECT_EQ(error.errorName(), c.errorName);
            EXPECT_EQ(error.pattern(), c.pattern);
            EXPECT_TRUE(error.description().contains(c.errorName));
            EXPECT_TRUE(error.description().contains(QStringLiteral("offset")));
            EXPECT_GE(error.offset(), 0);
            EXPECT_FALSE(error.isTimeOut());
            const Platform::Error& base = error;
            EXPECT_EQ(base.description(), error.description());
        }
    }
}

TEST(RegularExpression, FirstMatchGivesUtf16Ranges) {
    // The emoji takes two UTF-16 code units, so the digits start at 3.
    const QString text = QStringLiteral("a\U0001F600b123c");
    const RegularExpression expression(QStringLiteral("\\d+"));
    const auto match = expression.firstMatch(text);
    ASSERT_TRUE(match);
    // Offsets count UTF-16 code units: 'a' is at 0, the emoji fills 1 and 2, and 'b' is at 3, so
    // "123" has location 4 and length 3.
    EXPECT_EQ(match->range(), (TextRange{4, 3}));
    EXPECT_EQ(match->matchedString(), QStringLiteral("123"));

    const RegularExpression dot(QStringLiteral("a.b"));
    const auto emoji = dot.firstMatch(text);
    ASSERT_TRUE(emoji);
    // '.' consumes the whole emoji as one character. So "a.b" spans a, two code units and b,
    // giving location 0 and length 4.
    EXPECT_EQ(emoji->range(), (TextRange{0, 4}));
}

TEST(RegularExpression, FirstMatchFromOffset) {
    const RegularExpression expression(QStringLiteral("ab"));
    const QString text = QStringLiteral("ab-ab-ab");
    struct Case {
        qsizetype from;
        std::optional<qsizetype> location;
    };
    // Matches of "ab" start at 0, 3 and 6, and a start inside a match skips to the next one (1
    // gives 3). From 7 only "b" is left, 8 is the text length, 9 is past it and -1 is before it;
    // each of these gives no match rather than throwing.
    const std::vector<Case> cases = {{0, 0},
                                     {1, 3},
                                     {3, 3},
                                     {4, 6},
                                     {7, std::nullopt},
                                     {8, std::nullopt},
                                     {9, std::nullopt},
                                     {-1, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const auto match = expression.firstMatch(text, c.from);
        // Comparing has_value first keeps the dereference below to cases that expect a match.
        ASSERT_EQ(match.has_value(), c.location.has_value());
        if (match) {
            EXPECT_EQ(match->range()->location, *c.location);
        }
    }
}

TEST(RegularExpression, AllMatchesInOrderIncludingEmptyOnes) {
    const RegularExpression digits(QStringLiteral("\\d+"));
    const auto matches = digits.matches(QStringLiteral("a1b22c333"));
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].matchedString(), QStringLiteral("1"));
    EXPECT_EQ(matches[1].matchedString(), QStringLiteral("22"));
    EXPECT_EQ(matches[2].matchedString(), QStringLiteral("333"));

    const RegularExpression empty(QStringLiteral("x*"));
    // "x*" matches empty text at 0, 1 and 2 (before a, before b, and at the end), so the scan must
    // step past each empty match, giving 3.
    EXPECT_EQ(empty.matches(QStringLiteral("ab")).size(), 3u);
    EXPECT_TRUE(digits.matches(QStringLiteral("none")).empty());
}

TEST(RegularExpression, NamedGroupAbsentDiffersFromEmpty) {
    // Groups are numbered 1 word, 2 num and 3 tail. On "-x", word matches empty text before the
    // dash, num takes no part because of its '?', and tail takes the 'x'.
    const RegularExpression expression(QStringLiteral("(?<word>[a-z]*)-(?<num>\\d+)?(?<tail>x)?"));
    const auto match = expression.firstMatch(QStringLiteral("-x"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->groupCount(), 3);
    // Matched the empty text: present and empty.
    ASSERT_TRUE(match->matchedString(QStringLiteral("word")));
    EXPECT_TRUE(match->matchedString(QStringLiteral("word"))->isEmpty());
    // An empty but non-null string is what separates a group that matched nothing from one that
    // took no part.
    EXPECT_FALSE(match->matchedString(QStringLiteral("word"))->isNull());
    EXPECT_EQ(match->range(QStringLiteral("word")), (TextRange{0, 0}));
    // Took no part: absent.
    EXPECT_FALSE(match->matchedString(QStringLiteral("num")));
    EXPECT_FALSE(match->range(QStringLiteral("num")));
    EXPECT_FALSE(match->matchedString(2));
    EXPECT_EQ(match->matchedString(QStringLiteral("tail")), QStringLiteral("x"));
    EXPECT_EQ(match->matchedString(3), QStringLiteral("x"));
    // No such group.
    EXPECT_FALSE(match->matchedString(QStringLiteral("nothing")));
    EXPECT_FALSE(match->matchedString(4));
    EXPECT_FALSE(match->matchedString(-1));
}

TEST(RegularExpression, GroupNamesAndNumbers) {
    const RegularExpression expression(
        QStringLiteral("(?<first>a)(b)(?:c)(?<second>d)\\Q(?<fake>x)\\E[(?<alsoFake>]"));
    // Only first, (b) and second capture. (?:c) does not capture, the \Q...\E span is literal
    // text, and the bracket expression is a character set, so none of their "(?<" produce names.
    // Numbering skips no slot, hence second is 3.
    EXPECT_EQ(expression.captureGroupCount(), 3);
    const std::vector<std::pair<QString, int>> expected = {{QStringLiteral("first"), 1},
                                                           {QStringLiteral("second"), 3}};
    EXPECT_EQ(expression.captureGroupNames(), expected);
    EXPECT_EQ(expression.groupNumber(QStringLiteral("second")), 3);
    EXPECT_FALSE(expression.groupNumber(QStringLiteral("fake")));

    // Look-behinds also begin with "(?<" but are neither named nor capturing groups.
    const RegularExpression lookbehind(QStringLiteral("(?<=a)(?<!b)c"));
    EXPECT_TRUE(lookbehind.captureGroupNames().empty());
    EXPECT_EQ(lookbehind.captureGroupCount(), 0);
}

TEST(RegularExpression, HasMatchAndWholeMatch) {
    struct Case {
        QString pattern;
        QString text;
        bool has;
        bool whole;
    };
    // "a.c" fails on a line break because '.' excludes it by default, and \w covers the non-ASCII
    // 'Ä'. "x*" on empty text has an empty match that is also a whole match. The lazy "a.*?b"
    // still matches all of "aXbYb" when the whole text is required.
    const std::vector<Case> cases = {
        {QStringLiteral("\\d+"), QStringLiteral("IMG_12"), true, false},
        {QStringLiteral("\\d+"), QStringLiteral("12"), true, true},
        {QStringLiteral("\\d+"), QStringLiteral(""), false, false},
        {QStringLiteral("x*"), QStringLiteral(""), true, true},
        {QStringLiteral("a.c"), QStringLiteral("a\nc"), false, false},
        {QStringLiteral("\\w+"), QStringLiteral("Ärger"), true, true},
        {QStringLiteral("\\Qa.b\\E"), QStringLiteral("a.b"), true, true},
        {QStringLiteral("\\Qa.b\\E"), QStringLiteral("axb"), false, false},
        {QStringLiteral("a.*?b"), QStringLiteral("aXbYb"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.pattern + QStringLiteral(" / ") + c.text).toStdString());
        const RegularExpression expression(c.pattern);
        EXPECT_EQ(expression.hasMatch(c.text), c.has);
        EXPECT_EQ(expression.matchesEntirely(c.text), c.whole);
    }
}

TEST(RegularExpression, OptionsChangeMatching) {
    using Option = RegularExpression::Option;
    EXPECT_FALSE(RegularExpression(QStringLiteral("abc")).hasMatch(QStringLiteral("ABC")));
    EXPECT_TRUE(
        RegularExpression(QStringLiteral("abc"), Option::CaseInsensitive).hasMatch(QStringLiteral("ABC")));
    EXPECT_TRUE(RegularExpression(QStringLiteral("a.c"), Option::DotMatchesLineSeparators)
                    .hasMatch(QStringLiteral("a\nc")));
    EXPECT_TRUE(RegularExpression(QStringLiteral("a.c"), Option::IgnoreMetacharacters)
                    .matchesEntirely(QStringLiteral("a.c")));
    EXPECT_FALSE(RegularExpression(QStringLiteral("a.c"), Option::IgnoreMetacharacters)
                     .hasMatch(QStringLiteral("abc")));
    // With lines anchoring, '^' and '$' also match at the line break, so the 'b' on the second
    // line matches.
    EXPECT_TRUE(
        RegularExpression(QStringLiteral("^b$"), Option::AnchorsMatchLines).hasMatch(QStringLiteral("a\nb")));
    // Same pattern, different options: the cache keeps them apart.
    EXPECT_FALSE(RegularExpression(QStringLiteral("^b$")).hasMatch(QStringLiteral("a\nb")));
}

TEST(RegularExpression, CatastrophicPatternTimesOutAsError) {
    // Nested quantifiers over 40 'a's with no 'b' try exponentially many splits. The third
    // argument sets the limit that stops the search.
    const RegularExpression expression(QStringLiteral("(a+)+b"), {}, 1);
    const QString text = QString(40, u'a') + u'c';
    try {
        (void)expression.hasMatch(text);
        FAIL() << "did not time out";
    } catch (const RegularExpressionError& error) {
        EXPECT_TRUE(error.isTimeOut());
        EXPECT_EQ(error.errorName(), QStringLiteral("U_REGEX_TIME_OUT"));
        EXPECT_TRUE(error.description().contains(QStringLiteral("timed out")));
    }
    // matches() runs under the same limit and fails the same way.
    EXPECT_THROW((void)expression.matches(text), RegularExpressionError);
}

// One searcher over texts of every length in turn, each gone before the next, says what
// a search of its own would; a catastrophic text times out and the searcher goes on.
TEST(RegularExpression, SearcherAnswersEachTextAsAFreshSearch) {
    // The anchored alternative must fill the whole text, while 'é' can match anywhere. So the list
    // holds texts that match either way, the empty string, near misses and a long text.
    const RegularExpression expression(QStringLiteral("^Look 7(_[0-9]+)?\\.IIQ$|é"));
    TessExtensions::RegularExpressionSearcher searcher(expression);
    const QStringList texts = {QStringLiteral("Look 7_2042.IIQ"),
                               QString(),
                               QStringLiteral("Look 7.IIQ"),
                               QStringLiteral("Look 70.IIQ"),
                               QStringLiteral("café"),
                               QStringLiteral("Look 7_1.IIQ.xmp"),
                               QStringLiteral("x").repeated(5000)};
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            const QString copy = QString(text.data(), text.size()); // its own buffer, freed after the search
            // The reference answer comes from the expression on the original text, so any state
            // the searcher carried over from the previous text would show as a mismatch. The
            // second round runs the same lengths again after the searcher has seen them all.
            EXPECT_EQ(searcher.hasMatch(copy), expression.hasMatch(text)) << text.left(20).toStdString();
        }
    }
    const RegularExpression catastrophic(QStringLiteral("(a+)+b"), {}, 1);
    TessExtensions::RegularExpressionSearcher slow(catastrophic);
    // After the time-out the same searcher still answers the next text, here with a match.
    EXPECT_THROW((void)slow.hasMatch(QString(40, u'a') + u'c'), RegularExpressionError);
    EXPECT_TRUE(slow.hasMatch(QStringLiteral("aab")));
}

TEST(RegularExpression, SharedAcrossThreads) {
    const RegularExpression expression(QStringLiteral("(?<shot>\\d+)_(?<frame>\\d+)"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Eight threads each build 500 distinct names and read both named groups back. Each mismatch
    // is counted in an atomic, so the threads need no lock.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const QString text = QStringLiteral("IMG_%1_%2.CR3").arg(t).arg(i);
                const auto match = expression.firstMatch(text);
                if (!match || match->matchedString(QStringLiteral("shot")) != QString::number(t) ||
                    match->matchedString(QStringLiteral("frame")) != QString::number(i)) {
                    ++wrong;
                }
            }
        });
    }
    // Joining every thread before reading the counter makes all increments visible.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RegularExpression, EscapedPatternMatchesLiterally) {
    // The texts cover the metacharacters, whitespace, the quoting markers themselves and a '#',
    // which starts a comment when comments and whitespace are allowed.
    const std::vector<QString> texts = {QStringLiteral("a.b*c"),   QStringLiteral("(x)[y]{z}"),
                                        QStringLiteral("^$|?+\\"), QStringLiteral("tab\there\nnew"),
                                        QStringLiteral("\\Q\\E"),  QStringLiteral("# a b")};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const RegularExpression expression(RegularExpression::escapedPattern(text));
        EXPECT_TRUE(expression.matchesEntirely(text));
        // Under AllowCommentsAndWhitespace, unescaped spaces and '#' would be dropped from the
        // pattern, so a whole match here shows escapedPattern protects them.
        const RegularExpression commented(RegularExpression::escapedPattern(text),
                                          RegularExpression::Option::AllowCommentsAndWhitespace);
        EXPECT_TRUE(commented.matchesEntirely(text));
    }
}

} // namespace
