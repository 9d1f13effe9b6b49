/*
 * Tests exposure-time formatting, parsing and JSON storage. Times under a second are written as
 * 1/N and longer ones as seconds, with roundValue choosing whether N or the seconds are rounded to
 * whole numbers, and the locale set by LocaleScope deciding decimal and grouping separators.
 * Parsing goes through Strategy and reports failures by ParseFailure kind.
 */
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "ui_kit/exif/SerializationError.h"
#include "ui_kit/exif/ShutterSpeedFormat.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Stopwise;

namespace {

struct FormatCase {
    const char* locale;
    double seconds;
    bool roundValue;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.locale << " " << c.seconds << (c.roundValue ? " rounded" : "");
}

class ShutterSpeedFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ShutterSpeedFormatting, writesFractionsAndSeconds) {
    const FormatCase& c = GetParam();
    LocaleScope locale(c.locale);
    EXPECT_EQ(ShutterSpeedFormat(c.roundValue).format(c.seconds), QString::fromUtf8(c.expected))
        << c.locale << " " << c.seconds;
}

// Rounding takes the nearest whole denominator or second: 0.3 s is 1/3.33, written 1/3s, and 2.5 s
// is written 3s, or 2.5s with rounding off. The denominator shows no group separator here (1/8000s
// in both locales) while seconds do (1,500s and 1.500s). Zero, negatives, NaN and infinity give
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShutterSpeedFormatting,
    ::testing::Values(FormatCase{"en_US", 1.0, true, "1s"}, FormatCase{"en_US", 0.5, true, "1/2s"},
                      FormatCase{"en_US", 0.004, true, "1/250s"},
                      FormatCase{"en_US", 1.0 / 8000, true, "1/8000s"},
                      FormatCase{"en_US", 0.3, true, "1/3s"}, FormatCase{"en_US", 2.5, true, "3s"},
                      FormatCase{"en_US", 2.5, false, "2.5s"}, FormatCase{"en_US", 30, true, "30s"},
                      FormatCase{"en_US", 1500, true, "1,500s"}, FormatCase{"en_US", 1.0 / 3, true, "1/3s"},
                      FormatCase{"de_DE", 1.0 / 8000, true, "1/8000s"},
                      FormatCase{"de_DE", 2.5, false, "2,5s"}, FormatCase{"de_DE", 1500, true, "1.500s"},
                      FormatCase{"de_DE", 0.004, true, "1/250s"},
                      // Values no exposure has show as nothing.
                      FormatCase{"en_US", 0, true, ""}, FormatCase{"en_US", -0.5, true, ""},
                      FormatCase{"en_US", -2, false, ""},
                      FormatCase{"en_US", std::numeric_limits<double>::quiet_NaN(), true, ""},
                      FormatCase{"en_US", std::numeric_limits<double>::infinity(), true, ""}));

// Without rounding the denominator is 1/0.3 = 3.333…, written with the German decimal comma; only
// the start and the unit are checked, leaving the digit count open.
TEST(ShutterSpeedFormat, unroundedFractionUsesTheLocaleNumber) {
    LocaleScope locale("de_DE");
    const QString text = ShutterSpeedFormat(false).format(0.3);
    EXPECT_TRUE(text.startsWith(QStringLiteral("1/3,333"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('s')));
}

struct ParseCase {
    const char* text;
    std::optional<double> seconds;
    ParseFailure failure;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ShutterSpeedParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ShutterSpeedParsing, readsSecondsOrFails) {
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.seconds) {
        EXPECT_DOUBLE_EQ(ShutterSpeedFormat::Strategy().parse(text), *c.seconds) << c.text;
        return;
    }
    try {
        ShutterSpeedFormat::Strategy().parse(text);
        FAIL() << "parsed " << c.text;
    } catch (const ShutterSpeedFormat::ParseError& error) {
        EXPECT_EQ(error.failure(), c.failure) << c.text;
    }
}

// Letters and white space around the number are ignored, so "s", "sec" and a newline are dropped,
// but a space inside "1/ 250" is not. Zero, negatives, a zero or negative denominator, a decimal
// comma and numbers that overflow to infinity such as 1e999 all fail as couldNotParse.
INSTANTIATE_TEST_SUITE_P(Cases, ShutterSpeedParsing,
                         ::testing::Values(ParseCase{"1/250", 0.004, {}}, ParseCase{"1/250s", 0.004, {}},
                                           ParseCase{"1/250 s", 0.004, {}}, ParseCase{"2s", 2, {}},
                                           ParseCase{"30s", 30, {}}, ParseCase{" 0.5 sec\n", 0.5, {}},
                                           ParseCase{"", std::nullopt, ParseFailure::emptyString},
                                           ParseCase{"0", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"-1", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"s", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1/ 250", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1/", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"2,5s", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1/0", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1/-2s", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1/1e999", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{"1e999s", std::nullopt, ParseFailure::couldNotParse}));

// 1/3 s formats as 1/3s and parses back as 1 divided by 3, so the round trip gives the same
// double.
TEST(ShutterSpeedFormat, roundTripsAThird) {
    LocaleScope locale("en_US");
    const ShutterSpeedFormat format(true);
    const QString text = format.format(1.0 / 3);
    EXPECT_EQ(text, QStringLiteral("1/3s"));
    EXPECT_DOUBLE_EQ(format.parseStrategy.parse(text), 1.0 / 3);
}

// toBool(true) makes a missing roundValue key fail the check. The strategy is stored as an object,
// an empty object throws DataCorruptedError, and equality and hash follow the flag alone.
TEST(ShutterSpeedFormat, serialisesTheRoundingFlag) {
    const QJsonObject stored = ShutterSpeedFormat(false).toJson();
    EXPECT_FALSE(stored.value(QStringLiteral("roundValue")).toBool(true));
    EXPECT_TRUE(stored.value(QStringLiteral("parseStrategy")).isObject());
    EXPECT_EQ(ShutterSpeedFormat::fromJson(stored), ShutterSpeedFormat(false));
    EXPECT_THROW(ShutterSpeedFormat::fromJson(QJsonObject()), DataCorruptedError);
    EXPECT_NE(ShutterSpeedFormat(false), ShutterSpeedFormat(true));
    EXPECT_EQ(qHash(ShutterSpeedFormat(true)), qHash(ShutterSpeedFormat(true)));
}

} // namespace
