/*
 * Tests how TokenContext answers typed lookups, textual descriptions and lazily produced defaults.
 * The contexts used are a dictionary-backed one, an empty one and one that publishes named fields
 * through namedFields. The second part checks zeroPadded against the width and sign rules of
 * printf.
 */
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/EmptyTokenContext.h"
#include "tokens/token_naming/NumberToken.h"
#include "tokens/token_naming/TokenContext.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace Quillmark;

// A context that exposes named fields, as a session context does.
class FieldContext final : public TokenContext {
public:
    QString shotName = "A Shot";
    std::optional<QString> nickname;
    bool renderTokenRegex = true;
    qint64 counter = 7;

protected:
    // Fields are listed in order, and lookups return the first of a name, not the second shotName.
    // An empty nickname becomes an invalid QVariant, which lookups treat as missing.
    std::vector<NamedField> namedFields() const override {
        return {{"shotName", shotName},
                {"nickname", nickname ? QVariant(*nickname) : QVariant()},
                {"renderTokenRegex", renderTokenRegex},
                {"counter", counter},
                {"shotName", QStringLiteral("second field of the same name")}};
    }
};

TEST(TokenContext, EmptyContextGivesTheMissingResults) {
    const EmptyTokenContext context;
    EXPECT_FALSE(context.value<qint64>("a"));
    EXPECT_FALSE(context.boolValue("a"));
    EXPECT_EQ(context.string("a"), "");
    // The fallback producer runs exactly once for a missing key.
    int calls = 0;
    EXPECT_EQ(context.string("a",
                             [&] {
                                 ++calls;
                                 return QStringLiteral("fallback");
                             }),
              "fallback");
    EXPECT_EQ(calls, 1);
}

TEST(TokenContext, DictionaryLookupsByStoredType) {
    const DictionaryTokenContext context{
        {"five", 5}, {"yes", true}, {"text", QStringLiteral("abc")}, {"big", qint64(1) << 40}, {"real", 2.5}};
    struct Case {
        QString key;
        std::optional<qint64> integer;
        std::optional<QString> text;
        bool flag;
        QString description;
    };
    // value<qint64> answers only for the stored integers and value<QString> only for the text.
    // boolValue is true only for the stored true. string describes every stored value, for example
    // 2.5 as 2.5, and a missing key as empty.
    const Case cases[] = {
        {"five", 5, std::nullopt, false, "5"},
        {"yes", std::nullopt, std::nullopt, true, "true"},
        {"text", std::nullopt, "abc", false, "abc"},
        {"big", qint64(1) << 40, std::nullopt, false, "1099511627776"},
        {"real", std::nullopt, std::nullopt, false, "2.5"},
        {"missing", std::nullopt, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(context.value<qint64>(c.key), c.integer) << c.key.toStdString();
        EXPECT_EQ(context.value<QString>(c.key), c.text) << c.key.toStdString();
        EXPECT_EQ(context.boolValue(c.key), c.flag) << c.key.toStdString();
        EXPECT_EQ(context.string(c.key), c.description) << c.key.toStdString();
        EXPECT_EQ(contextString(context, c.key), c.description);
    }
    // An integer that does not fit the requested width is not given.
    EXPECT_FALSE(context.value<int>("big"));
    EXPECT_EQ(context.value<int>("five"), 5);
}

TEST(TokenContext, DefaultProducerRunsOnlyWhenTheKeyIsMissing) {
    const DictionaryTokenContext context{{"ext", QStringLiteral("iiq")}};
    int calls = 0;
    const auto fallback = [&] {
        ++calls;
        return QStringLiteral("raw");
    };
    // A present key returns its value without calling the producer.
    EXPECT_EQ(context.string("ext", fallback), "iiq");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(context.string("other", fallback), "raw");
    EXPECT_EQ(calls, 1);
}

TEST(TokenContext, DescriptionsOfOtherValues) {
    const QDateTime date(QDate(2024, 3, 9), QTime(14, 5, 6), QTimeZone::utc());
    const DictionaryTokenContext context{{"date", date}, {"list", QStringList{"a", "b"}}, {"whole", 3.0}};
    // A date-time is described as year-month-day and time with a +hhmm offset, a list as quoted
    // items in brackets, and a whole real keeps its .0.
    EXPECT_EQ(context.string("date"), "2024-03-09 14:05:06 +0000");
    EXPECT_EQ(context.string("list"), "[\"a\", \"b\"]");
    EXPECT_EQ(context.string("whole"), "3.0");
    // The typed lookup returns the stored QDateTime unchanged.
    EXPECT_EQ(context.value<QDateTime>("date"), date);
}

TEST(TokenContext, DefaultLookupsScanNamedFieldsCaseSensitively) {
    const FieldContext context;
    // Names match case-sensitively, so shotname and ShotName miss, and the latter falls back to
    // its producer.
    EXPECT_EQ(context.string("shotName"), "A Shot");
    EXPECT_EQ(context.string("shotname"), "");
    EXPECT_EQ(context.string("ShotName", [] { return QStringLiteral("d"); }), "d");
    EXPECT_TRUE(context.boolValue("renderTokenRegex"));
    // A text field does not convert: boolValue on it is false, and value<QString> on an integer
    // field is empty.
    EXPECT_FALSE(context.boolValue("shotName"));
    EXPECT_EQ(context.value<qint64>("counter"), 7);
    EXPECT_FALSE(context.value<QString>("counter"));
    EXPECT_EQ(context.value<QString>("shotName"), "A Shot");
}

TEST(TokenContext, OptionalFieldHoldingNothingIsMissing) {
    FieldContext context;
    EXPECT_FALSE(context.value<QString>("nickname"));
    EXPECT_EQ(context.string("nickname"), "");
    EXPECT_EQ(context.string("nickname", [] { return QStringLiteral("none"); }), "none");
    context.nickname = "Nick";
    // Once the optional holds text, the same key is found.
    EXPECT_EQ(context.value<QString>("nickname"), "Nick");
}

TEST(NumberToken, PaddingCountsTheSign) {
    struct Case {
        qint64 value;
        qint64 digits;
        QString text;
    };
    // The width counts the sign, so -7 at width 4 gives -007, and a shorter width never truncates.
    // A negative width pads with spaces on the right, so 7 at -3 gives 7 followed by two spaces.
    const Case cases[] = {
        {7, 4, "0007"},  {12345, 4, "12345"},
        {-7, 4, "-007"}, {0, 3, "000"},
        {42, 3, "042"},  {5, 0, "5"},
        {-12, 2, "-12"}, {3, 1, "3"},
        {7, -3, "7  "},  {std::numeric_limits<qint64>::min(), 2, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeroPadded(c.value, c.digits), c.text) << c.value << " " << c.digits;
        char printed[64];
        // The format becomes %0<digits>lld; for a negative width the minus acts as printf's
        // left-justify flag.
        std::snprintf(printed, sizeof printed, ("%0" + std::to_string(c.digits) + "lld").c_str(), c.value);
        EXPECT_EQ(zeroPadded(c.value, c.digits), QString::fromLatin1(printed));
    }
}

TEST(NumberToken, WidthIsBoundedForAbsurdDigits) {
    // An extreme width, positive or negative, is bounded and gives a 1024-character result.
    EXPECT_EQ(zeroPadded(1, std::numeric_limits<qint64>::max()).size(), 1024);
    EXPECT_EQ(zeroPadded(1, std::numeric_limits<qint64>::min()).size(), 1024);
}

} // namespace
