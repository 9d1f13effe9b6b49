/*
 * Tests the collection index helpers, sorting by a reference order, range and compaction, clamping
 * to closed and half-open ranges, single and batch string replacement with compare options, and
 * NilStringFormat's formatting, parsing and JSON form. Each test fixes behaviour with concrete
 * values. The larger cases are tables run under SCOPED_TRACE, so a failure names the row.
 */
#include "foundation/extensions/BatchReplacement.h"
#include "foundation/extensions/Clamping.h"
#include "foundation/extensions/CollectionExtensions.h"
#include "foundation/extensions/NilStringFormat.h"
#include "foundation/extensions/StringReplacementError.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace TessExtensions;

namespace {

TEST(CollectionExtensions, IndexHelpers) {
    const std::vector<int> three = {10, 20, 30};
    // loopingElement wraps the index: 4 in a list of 3 gives 4 % 3 = 1, so 20. safeElement gives
    // nullopt both past the end and for negative indices.
    EXPECT_EQ(loopingElement(three, 4), 20);
    EXPECT_EQ(loopingElement(three, 0), 10);
    EXPECT_EQ(safeElement(three, 2), 30);
    EXPECT_EQ(safeElement(three, 3), std::nullopt);
    EXPECT_EQ(safeElement(three, -1), std::nullopt);
    EXPECT_TRUE(isValidIndex(three, 0));
    EXPECT_FALSE(isValidIndex(three, 3));

    struct Case {
        qsizetype index;
        bool orGreater;
        bool expected;
    };
    // Index 2 is the last index. Index 5 counts as last only when the orGreater flag is set, and
    // index 1 never does.
    for (const auto& c : std::vector<Case>{{2, true, true},
                                           {2, false, true},
                                           {5, true, true},
                                           {5, false, false},
                                           {1, true, false},
                                           {1, false, false}}) {
        EXPECT_EQ(isLastIndex(three, c.index, c.orGreater), c.expected) << c.index << c.orGreater;
    }
    // With the flag set, an index before 0 still counts as the first; without it, only 0 does.
    EXPECT_TRUE(isFirstIndex(three, -1, true));
    EXPECT_FALSE(isFirstIndex(three, -1, false));
    EXPECT_TRUE(isFirstIndex(three, 0, false));
    EXPECT_TRUE(isNotEmpty(three));
    EXPECT_FALSE(isNotEmpty(QString()));
}

TEST(CollectionExtensions, AnySatisfyStopsAtFirstHit) {
    const std::vector<int> values = {1, 2, 3, 4};
    int calls = 0;
    // The call count shows the search stops at the first match, after two calls. An empty list
    // gives false, and an exception thrown by the predicate reaches the caller.
    EXPECT_TRUE(anySatisfy(values, [&](int v) {
        ++calls;
        return v == 2;
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(anySatisfy(std::vector<int>{}, [](int) { return true; }));
    EXPECT_THROW(anySatisfy(values, [](int) -> bool { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(CollectionExtensions, SortByReferenceOrder) {
    const std::vector<QString> order = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    std::vector<QString> items = {QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a"),
                                  QStringLiteral("b")};
    // Passing true puts items missing from the reference order ("x") at the start. The in-place
    // sort with false puts them at the end, and the other items follow the order b, a, c.
    const auto toStart = sorted(items, order, true);
    EXPECT_EQ(toStart.front(), QStringLiteral("x"));
    EXPECT_EQ(std::vector<QString>(toStart.begin() + 1, toStart.end()),
              (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    sort(items, order, false);
    EXPECT_EQ(items, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"),
                                           QStringLiteral("x")}));
}

TEST(CollectionExtensions, RangeAndCompacted) {
    EXPECT_EQ(range(std::vector<int>{}), std::nullopt);
    // range gives the (smallest, largest) pair, or nullopt for an empty list.
    EXPECT_EQ(range(std::vector<int>{3, 1, 2}), std::make_pair(1, 3));
    const std::vector<std::optional<int>> values = {1, std::nullopt, 3};
    EXPECT_EQ(compacted(values), (std::vector<int>{1, 3}));
}

TEST(Clamping, ClosedAndHalfOpen) {
    EXPECT_EQ(clamped(5, ClosedRange<int>{0, 3}), 3);
    EXPECT_EQ(clamped(-1, ClosedRange<int>{0, 3}), 0);
    // A half-open range excludes its upper bound: 5 in [0, 3) becomes 2, and later 9 in [0, 4)
    // becomes 3.
    EXPECT_EQ(clamped(5, HalfOpenRange<int>{0, 3}), 2);
    EXPECT_DOUBLE_EQ(clamped(1.5, ClosedRange<double>{0.0, 1.0}), 1.0);
    int value = 9;
    clamp(value, HalfOpenRange<int>{0, 4});
    EXPECT_EQ(value, 3);
    double real = -2;
    clamp(real, ClosedRange<double>{-1, 1});
    EXPECT_DOUBLE_EQ(real, -1);
}

TEST(BatchReplacement, ReplacesPerText) {
    const QStringList texts = {QStringLiteral("a-b"), QStringLiteral("c-d")};
    // Each text gets the replacement at its own position. Extra replacements are ignored, but too
    // few throw tooManyElements with both counts.
    EXPECT_EQ(
        batchReplacingOccurrences(texts, QStringLiteral("-"), {QStringLiteral("+"), QStringLiteral("*")}),
        (QStringList{QStringLiteral("a+b"), QStringLiteral("c*d")}));
    EXPECT_EQ(batchReplacingOccurrences(texts, QStringLiteral("-"),
                                        {QStringLiteral("+"), QStringLiteral("*"), QStringLiteral("!")}),
              (QStringList{QStringLiteral("a+b"), QStringLiteral("c*d")}));
    try {
        batchReplacingOccurrences(texts, QStringLiteral("-"), {QStringLiteral("+")});
        FAIL();
    } catch (const StringReplacementError& error) {
        EXPECT_EQ(error.errorCase(), StringReplacementError::Case::tooManyElements);
        EXPECT_EQ(error.elementCount(), 2);
        EXPECT_EQ(error.replacementCount(), 1);
        EXPECT_EQ(error.failureReason(),
                  QStringLiteral("More input strings (2) given than replacement strings (1)."));
        EXPECT_TRUE(error.recoverySuggestion().isEmpty());
    }
    // The static factory gives the same reason text as the thrown error.
    EXPECT_EQ(StringReplacementError::tooManyElements(3, 2).failureReason(),
              QStringLiteral("More input strings (3) given than replacement strings (2)."));
}

TEST(BatchReplacement, OptionsAndRange) {
    struct Case {
        QString text;
        QString target;
        QString replacement;
        StringCompareOptions options;
        std::optional<TextRange> range;
        QString expected;
    };
    using O = StringCompareOption;
    // Cases: matching is case-sensitive by default. Anchored replaces only a match at the start,
    // and with Backwards only one at the end. $1 inserts a regex capture. An anchored regex with
    // no leading digit leaves the text unchanged. A range starting at 1 covers only the middle
    // "x". An empty target changes nothing.
    const std::vector<Case> cases = {
        {QStringLiteral("aXax"), QStringLiteral("x"), QStringLiteral("-"), {}, {}, QStringLiteral("aXa-")},
        {QStringLiteral("aXax"),
         QStringLiteral("x"),
         QStringLiteral("-"),
         O::CaseInsensitive,
         {},
         QStringLiteral("a-a-")},
        {QStringLiteral("xax"),
         QStringLiteral("x"),
         QStringLiteral("-"),
         O::Anchored,
         {},
         QStringLiteral("-ax")},
        {QStringLiteral("xax"),
         QStringLiteral("x"),
         QStringLiteral("-"),
         O::Anchored | O::Backwards,
         {},
         QStringLiteral("xa-")},
        {QStringLiteral("a1b22"),
         QStringLiteral("(\\d+)"),
         QStringLiteral("<$1>"),
         O::RegularExpression,
         {},
         QStringLiteral("a<1>b<22>")},
        {QStringLiteral("a1b22"),
         QStringLiteral("\\d"),
         QStringLiteral("#"),
         O::RegularExpression | O::Anchored,
         {},
         QStringLiteral("a1b22")},
        {QStringLiteral("x-x-x"),
         QStringLiteral("x"),
         QStringLiteral("y"),
         {},
         TextRange{1, 3},
         QStringLiteral("x-y-x")},
        {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("y"), {}, {}, QStringLiteral("abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.target.toStdString());
        EXPECT_EQ(replacingOccurrences(c.text, c.target, c.replacement, c.options, c.range), c.expected);
    }
    // A pattern that does not compile throws RegularExpressionError rather than returning the
    // text.
    EXPECT_THROW(replacingOccurrences(QStringLiteral("a"), QStringLiteral("("), QStringLiteral("b"),
                                      O::RegularExpression),
                 RegularExpressionError);
}

TEST(NilStringFormat, FormatsAndParses) {
    const NilStringFormat format;
    // nil formats to "" and "" parses back to nil, but a single space stays text. Two default
    // formats are equal and have the same hash.
    EXPECT_EQ(format.format(std::nullopt), QStringLiteral(""));
    EXPECT_EQ(format.format(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(format.parseStrategy.parse(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(format.parseStrategy.parse(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(format, NilStringFormat{});
    EXPECT_EQ(qHash(format), qHash(NilStringFormat{}));
}

TEST(NilStringFormat, SerialisedForm) {
    // The compact JSON holds only an empty parseStrategy object. fromJson accepts any value under
    // that key, even 42, but throws DecodingError when the key is missing.
    const QByteArray json = QJsonDocument(NilStringFormat{}.toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(json, QByteArray(R"({"parseStrategy":{}})"));
    EXPECT_NO_THROW(NilStringFormat::fromJson(QJsonDocument::fromJson(R"({"parseStrategy":42})").object()));
    EXPECT_THROW(NilStringFormat::fromJson(QJsonDocument::fromJson(R"({"other":{}})").object()),
                 DecodingError);
}

} // namespace
