/*
 * Tests how apertures are written and read back: formatting per style and locale, parsing with its
 * failure kinds, style raw values, JSON round trips, equality and hashing, and the APEX
 * conversions between f-numbers and aperture values. Formatting tests run inside a LocaleScope, so
 * the default locale set there decides the decimal separator. Parsing goes through Strategy alone,
 * which the cases show reads only a point as decimal separator, so German output does not read
 * back.
 */
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "ui_kit/exif/ApertureFormat.h"
#include "ui_kit/exif/Apex.h"
#include "ui_kit/exif/SerializationError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Stopwise;
using Style = ApertureFormat::Style;

namespace {

// One formatting expectation: the locale to run under, the f-number, the style and the exact
// UTF-16 text, which carries the non-ASCII prefixes.
struct FormatCase {
    const char* locale;
    double value;
    Style style;
    const char16_t* expected;
};

// Lets gtest name a failing case by its locale, value and the style's raw value.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.locale << " " << c.value << " " << rawValue(c.style).toStdString();
}

class ApertureFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ApertureFormatting, writesTheNumberWithThePrefix) {
    const FormatCase& c = GetParam();
    // The locale is set before format is called because the formatter follows the default locale;
    // the scope restores the previous default when the test ends.
    LocaleScope locale(c.locale);
    EXPECT_EQ(ApertureFormat(c.style).format(c.value), QString::fromUtf16(c.expected))
        << c.locale << " " << c.value;
}

// Not-a-number, like zero and negatives, must format as an empty string.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The cases pin down the rounding: from 8 up the number is rounded to a whole value (8.49 gives
// f/8, 8.5 gives f/9, 16.4 gives f/16), below 8 one decimal is kept and the rest cut off (7.99 and
// 7.95 give f/7.9, 1.45 gives f/1.4), and a whole value drops its decimal (1.0 gives f/1).
INSTANTIATE_TEST_SUITE_P(
    Cases, ApertureFormatting,
    ::testing::Values(
        FormatCase{"en_US", 2.8, Style::fStop, u"f/2.8"}, FormatCase{"en_US", 2.8, Style::fancy, u"ƒ2.8"},
        FormatCase{"en_US", 2.8, Style::ratio, u"1∶2.8"}, FormatCase{"en_US", 2.8, Style::plain, u"2.8"},
        FormatCase{"en_US", 16.4, Style::fStop, u"f/16"}, FormatCase{"en_US", 7.95, Style::fStop, u"f/7.9"},
        FormatCase{"en_US", 8.0, Style::fStop, u"f/8"}, FormatCase{"en_US", 7.99, Style::fStop, u"f/7.9"},
        FormatCase{"en_US", 8.49, Style::fStop, u"f/8"}, FormatCase{"en_US", 8.5, Style::fStop, u"f/9"},
        FormatCase{"en_US", 22.4, Style::fStop, u"f/22"}, FormatCase{"en_US", 1.0, Style::fStop, u"f/1"},
        FormatCase{"en_US", 5.66, Style::fStop, u"f/5.6"}, FormatCase{"en_US", 1.45, Style::fStop, u"f/1.4"},
        FormatCase{"en_US", 0, Style::fStop, u""}, FormatCase{"en_US", -2.8, Style::fancy, u""},
        FormatCase{"en_US", nan, Style::ratio, u""}, FormatCase{"en_US", 0, Style::plain, u""},
        FormatCase{"de_DE", 2.8, Style::fStop, u"f/2,8"}, FormatCase{"de_DE", 2.8, Style::ratio, u"1∶2,8"},
        FormatCase{"de_DE", 11, Style::fStop, u"f/11"}, FormatCase{"de_DE", 7.95, Style::fancy, u"ƒ7,9"},
        FormatCase{"de_DE", -1, Style::fStop, u""}));

// Ratio must use U+2236 RATIO rather than a colon and fancy must use U+0192 rather than the letter
// f; checking code points catches an ASCII look-alike that would print the same.
TEST(ApertureFormat, prefixesAreNotTheirAsciiLookAlikes) {
    LocaleScope locale("en_US");
    EXPECT_EQ(ApertureFormat(Style::ratio).format(4).at(1), QChar(0x2236));
    EXPECT_NE(ApertureFormat(Style::ratio).format(4), QStringLiteral("1:4"));
    EXPECT_EQ(ApertureFormat(Style::fancy).format(4).at(0), QChar(0x0192));
}

// One parsing expectation: a value when the text must read, otherwise the ParseFailure the thrown
// error must carry; failure is ignored when value is set.
struct ParseCase {
    const char16_t* text;
    std::optional<double> value;
    ParseFailure failure;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class ApertureParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ApertureParsing, readsTheNumberOrFails) {
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    if (c.value) {
        EXPECT_DOUBLE_EQ(ApertureFormat::Strategy().parse(text), *c.value) << text.toStdString();
        return;
    }
    // An error of any other type escapes this catch and gtest reports it as an uncaught exception,
    // so the check also pins down the error's type.
    try {
        ApertureFormat::Strategy().parse(text);
        FAIL() << "parsed " << text.toStdString();
    } catch (const ApertureFormat::ParseError& error) {
        EXPECT_EQ(error.failure(), c.failure) << text.toStdString();
    }
}

// Letters, spaces and a trailing remark are tolerated and a leading minus is dropped ("-4" reads
// as 4), but a decimal comma, the ratio form "1∶4" and a bare prefix fail as couldNotParse, while
// zero, however written, is reported as negativeNumber.
INSTANTIATE_TEST_SUITE_P(Cases, ApertureParsing,
                         ::testing::Values(ParseCase{u"f/2.8", 2.8, {}}, ParseCase{u"ƒ2.8", 2.8, {}},
                                           ParseCase{u"F 2.8 ", 2.8, {}},
                                           ParseCase{u"f/2.8 (wide open)", 2.8, {}},
                                           ParseCase{u"-2.8", 2.8, {}}, ParseCase{u"-4", 4, {}},
                                           ParseCase{u"ƒ5.6", 5.6, {}}, ParseCase{u"2.8", 2.8, {}},
                                           ParseCase{u"", std::nullopt, ParseFailure::emptyString},
                                           ParseCase{u"f/", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{u"2,8", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{u"f/2,8", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{u"1∶4", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{u"1∶16", std::nullopt, ParseFailure::couldNotParse},
                                           ParseCase{u"0", std::nullopt, ParseFailure::negativeNumber},
                                           ParseCase{u"f/0", std::nullopt, ParseFailure::negativeNumber},
                                           ParseCase{u"f/0.0", std::nullopt, ParseFailure::negativeNumber}));

// Writing follows the locale but reading does not: under de_DE the text is f/2,8, which parse then
// rejects.
TEST(ApertureFormat, decimalCommaIsWrittenButDoesNotReadBack) {
    LocaleScope locale("de_DE");
    const QString text = ApertureFormat(Style::fStop).format(2.8);
    EXPECT_EQ(text, QStringLiteral("f/2,8"));
    EXPECT_THROW(ApertureFormat::Strategy().parse(text), ApertureFormat::ParseError);
}

// The raw values are the names stored in JSON; apertureStyle matches them case-sensitively, so
// "Ratio" yields no style.
TEST(ApertureFormat, stylesHaveTheirRawValues) {
    EXPECT_EQ(rawValue(Style::plain), QStringLiteral("plain"));
    EXPECT_EQ(rawValue(Style::fStop), QStringLiteral("fStop"));
    EXPECT_EQ(rawValue(Style::fancy), QStringLiteral("fancy"));
    EXPECT_EQ(rawValue(Style::ratio), QStringLiteral("ratio"));
    EXPECT_EQ(apertureStyle(QStringLiteral("ratio")), Style::ratio);
    EXPECT_EQ(apertureStyle(QStringLiteral("Ratio")), std::nullopt);
}

// Only the style is stored and the parse strategy is written as an empty object; an unknown name
// such as "fstop" makes fromJson throw DataCorruptedError instead of falling back to a default.
TEST(ApertureFormat, serialisesItsStyleOnly) {
    const QJsonObject stored = ApertureFormat(Style::fancy).toJson();
    EXPECT_EQ(stored.value(QStringLiteral("style")).toString(), QStringLiteral("fancy"));
    EXPECT_TRUE(stored.value(QStringLiteral("parseStrategy")).toObject().isEmpty());
    EXPECT_EQ(ApertureFormat::fromJson(stored), ApertureFormat(Style::fancy));
    EXPECT_THROW(ApertureFormat::fromJson({{QStringLiteral("style"), QStringLiteral("fstop")}}),
                 DataCorruptedError);
}

TEST(ApertureFormat, equalityAndHashFollowTheStyle) {
    EXPECT_EQ(ApertureFormat(Style::ratio), ApertureFormat(Style::ratio));
    EXPECT_NE(ApertureFormat(Style::ratio), ApertureFormat(Style::fStop));
    EXPECT_EQ(qHash(ApertureFormat(Style::ratio)), qHash(ApertureFormat(Style::ratio)));
}

// The test expects the de_DE passed to locale to have no effect, so the en_US default still gives
// a point.
TEST(ApertureFormat, ignoresAHandedInLocale) {
    LocaleScope locale("en_US");
    EXPECT_EQ(ApertureFormat().locale(QLocale(QStringLiteral("de_DE"))).format(2.8), QStringLiteral("f/2.8"));
}

struct ApexCase {
    double fNumber;
    qint64 apertureValue;
};

void PrintTo(const ApexCase& c, std::ostream* out) {
    *out << c.fNumber;
}

class ApexAperture : public ::testing::TestWithParam<ApexCase> {};

TEST_P(ApexAperture, roundsToTheWholeValue) {
    EXPECT_EQ(apertureValue(GetParam().fNumber), GetParam().apertureValue) << GetParam().fNumber;
}

// Zero and negative f-numbers have no logarithm; the cases expect 0 for them rather than an error.
INSTANTIATE_TEST_SUITE_P(Cases, ApexAperture,
                         ::testing::Values(ApexCase{1.0, 0}, ApexCase{1.4, 1}, ApexCase{2, 2},
                                           ApexCase{2.8, 3}, ApexCase{5.6, 5}, ApexCase{16, 8},
                                           ApexCase{0, 0}, ApexCase{-2, 0}));

// fNumber goes the other way, 2 to the power of half the aperture value: 6 gives 2^3 = 8, and
// adding a third gives 2^(19/6) = 8·2^(1/6).
TEST(Apex, fNumberOfAnApertureValue) {
    EXPECT_NEAR(fNumber(6, 0), 8, 1e-12);
    EXPECT_NEAR(fNumber(6.0), 8, 1e-12);
    EXPECT_NEAR(fNumber(qint64(6), 1.0 / 3), 8 * std::pow(2.0, 1.0 / 6), 1e-12);
    EXPECT_DOUBLE_EQ(squareRootOfTwo(), 1.4142135623730951);
}

} // namespace
