/*
 * Tests focal-length formatting and parsing, the one-line lens formatter over its focal, aperture
 * and style choices, and LensSpecification itself: its Measure values, its four-number text form,
 * its JSON and its description. Each formatting case sets its locale with LocaleScope so
 * separators follow en_US or de_DE. LensValues picks which end of a range to show, both ends or
 * neither, and the cases trace each choice on a 24–70mm f/2.8–4 zoom and a 50mm f/1.8 prime.
 */
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "ui_kit/exif/FocalLengthFormat.h"
#include "ui_kit/exif/LensSpecification.h"
#include "ui_kit/exif/LensSpecificationFormat.h"
#include "ui_kit/exif/SerializationError.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Stopwise;
using Measure = LensSpecification::Measure;
using Style = ApertureFormat::Style;

namespace {

// One focal-length expectation; expected is plain UTF-8 because every result here is ASCII.
struct FocalCase {
    const char* locale;
    double millimetres;
    const char* expected;
};

void PrintTo(const FocalCase& c, std::ostream* out) {
    *out << c.locale << " " << c.millimetres;
}

class FocalLengthFormatting : public ::testing::TestWithParam<FocalCase> {};

TEST_P(FocalLengthFormatting, writesMillimetres) {
    LocaleScope locale(GetParam().locale);
    EXPECT_EQ(FocalLengthFormat().format(GetParam().millimetres), QString::fromUtf8(GetParam().expected));
}

// Zero and negative lengths format as empty text, and de_DE uses a comma for decimals and a point
// to group thousands, so 1200 gives 1.200mm.
INSTANTIATE_TEST_SUITE_P(Cases, FocalLengthFormatting,
                         ::testing::Values(FocalCase{"en_US", 50, "50mm"}, FocalCase{"en_US", 35.5, "35.5mm"},
                                           FocalCase{"en_US", 0, ""}, FocalCase{"en_US", -24, ""},
                                           FocalCase{"de_DE", 35.5, "35,5mm"},
                                           FocalCase{"de_DE", 1200, "1.200mm"}));

// One parsing expectation: millimetres when the text must read, otherwise the failure kind the
// error must carry.
struct FocalParseCase {
    const char* text;
    std::optional<double> millimetres;
    ParseFailure failure;
};

void PrintTo(const FocalParseCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class FocalLengthParsing : public ::testing::TestWithParam<FocalParseCase> {};

TEST_P(FocalLengthParsing, readsMillimetresOrFails) {
    const FocalParseCase& c = GetParam();
    if (c.millimetres) {
        EXPECT_DOUBLE_EQ(FocalLengthFormat::Strategy().parse(QString::fromUtf8(c.text)), *c.millimetres);
        return;
    }
    try {
        FocalLengthFormat::Strategy().parse(QString::fromUtf8(c.text));
        FAIL() << "parsed " << c.text;
    } catch (const FocalLengthFormat::ParseError& error) {
        EXPECT_EQ(error.failure(), c.failure) << c.text;
    }
}

// Surrounding spaces and the unit are ignored; zero is reported as negativeNumber just like a
// negative length, and text with no digits as couldNotParse.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocalLengthParsing,
    ::testing::Values(FocalParseCase{" 85 mm ", 85, {}}, FocalParseCase{"50mm", 50, {}},
                      FocalParseCase{"", std::nullopt, ParseFailure::emptyString},
                      FocalParseCase{"mm", std::nullopt, ParseFailure::couldNotParse},
                      FocalParseCase{"-35mm", std::nullopt, ParseFailure::negativeNumber},
                      FocalParseCase{"0mm", std::nullopt, ParseFailure::negativeNumber}));

// One lens-line expectation; the format is built from the focal-length choice, the aperture choice
// and the aperture style in that order, and {} takes the defaults.
struct LensCase {
    const char* locale;
    LensSpecification lens;
    LensSpecificationFormat format;
    const char16_t* expected;
};

// Casts the two LensValues choices to int so they can be streamed.
void PrintTo(const LensCase& c, std::ostream* out) {
    *out << c.locale << " " << c.lens.description().toStdString() << " " << int(c.format.focalLength) << "/"
         << int(c.format.aperture);
}

class LensFormatting : public ::testing::TestWithParam<LensCase> {};

TEST_P(LensFormatting, writesOneLine) {
    LocaleScope locale(GetParam().locale);
    EXPECT_EQ(GetParam().format.format(GetParam().lens), QString::fromUtf16(GetParam().expected));
}

// Shared inputs: a zoom whose two measures are both ranges and a prime whose two are both fixed.
const LensSpecification zoom(Measure::range(24, 70), Measure::range(2.8, 4));
const LensSpecification prime(Measure::fixed(50), Measure::fixed(1.8));

// Ranges join with an en dash and the style sets the aperture prefix; min and max pick one end
// (the zoom with max and plain gives 24mm 4), none drops that part with its space, and {} shows
// both ranges with f/. A zero, negative, infinite or not-a-number end is left out so the other end
// stands alone, and a measure with nothing left is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LensFormatting,
    ::testing::Values(
        LensCase{"en_US", prime, {LensValues::range, LensValues::range, Style::fStop}, u"50mm f/1.8"},
        LensCase{"en_US", zoom, {LensValues::range, LensValues::range, Style::fStop}, u"24–70mm f/2.8–4"},
        LensCase{"en_US", zoom, {LensValues::min, LensValues::max, Style::plain}, u"24mm 4"},
        LensCase{"en_US", zoom, {LensValues::none, LensValues::range, Style::ratio}, u"1∶2.8–4"},
        LensCase{"en_US", zoom, {LensValues::range, LensValues::none, Style::fStop}, u"24–70mm"},
        LensCase{"en_US", {Measure::fixed(50), Measure::notSpecified()}, {}, u"50mm"},
        LensCase{"en_US", {Measure::fixed(50), Measure::fixed(0)}, {}, u"50mm"},
        LensCase{"en_US",
                 {Measure::range(16, 35), Measure::fixed(4)},
                 {LensValues::max, LensValues::min, Style::fancy},
                 u"35mm ƒ4"},
        LensCase{"de_DE", zoom, {LensValues::range, LensValues::range, Style::fStop}, u"24–70mm f/2,8–4"},
        // Half a range unknown: the other end alone, never a dangling dash.
        LensCase{"en_US", {Measure::fixed(50), Measure::range(0, 4)}, {}, u"50mm f/4"},
        LensCase{"en_US", {Measure::range(0, 70), Measure::range(2.8, -1)}, {}, u"70mm f/2.8"},
        LensCase{"en_US",
                 {Measure::range(24, std::numeric_limits<double>::infinity()),
                  Measure::fixed(std::numeric_limits<double>::quiet_NaN())},
                 {},
                 u"24mm"}));

// The four-number constructor makes a range when both focal ends are given and a fixed measure
// when the upper aperture is nullopt; formatted takes the same three choices as
// LensSpecificationFormat.
TEST(LensSpecification, numbersMakeFixedOrRangeSpecs) {
    const LensSpecification lens(24, 70, 2.8, std::nullopt);
    EXPECT_EQ(lens.focalLength, Measure::range(24, 70));
    EXPECT_EQ(lens.aperture, Measure::fixed(2.8));
    EXPECT_EQ(lens.formatted(LensValues::range, LensValues::range, Style::fStop),
              QStringLiteral("24–70mm f/2.8"));
}

// range(50, 50) stays a range rather than fixed, and two fixed NaN measures compare unequal
// because NaN is not equal to itself.
TEST(LensSpecification, measureAccessors) {
    EXPECT_EQ(Measure::range(24, 70).values(), (std::vector<double>{24, 70}));
    EXPECT_EQ(Measure::fixed(50).upperValue(), 50);
    EXPECT_EQ(Measure::notSpecified().lowerValue(), std::nullopt);
    EXPECT_TRUE(Measure::fixed(50).isFixed());
    EXPECT_FALSE(Measure::range(50, 50).isFixed());
    EXPECT_NE(Measure::fixed(std::nan("")), Measure::fixed(std::nan("")));
}

// description, unlike the lens line, joins the ends with an ASCII hyphen, collapses equal ends to
// one number and gives an empty string when nothing is specified.
TEST(LensSpecification, measureDescriptionUsesAHyphen) {
    LocaleScope locale("en_US");
    EXPECT_EQ(Measure::range(24, 24).description(), QStringLiteral("24"));
    EXPECT_EQ(Measure::range(24, 70).description(), QStringLiteral("24-70"));
    EXPECT_EQ(Measure::fixed(2.8).description(), QStringLiteral("2.8"));
    EXPECT_EQ(Measure::notSpecified().description(), QString());
}

// One text-form expectation: the text and the two measures it should yield.
struct TextFormCase {
    const char* text;
    Measure focalLength;
    Measure aperture;
};

void PrintTo(const TextFormCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class LensTextFormReading : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(LensTextFormReading, readsPairs) {
    const LensSpecification lens = LensSpecification::fromTextForm(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(lens.focalLength, GetParam().focalLength) << GetParam().text;
    EXPECT_EQ(lens.aperture, GetParam().aperture) << GetParam().text;
}

// The text form is four numbers, focal low, focal high, aperture low and aperture high, with 0 for
// unknown. Equal ends collapse to fixed ("4 4"), one zero end leaves a fixed measure ("0 50"),
// ends out of order stay as given ("70 24"), a number with a comma reads as unknown, and missing
// fields count as zero, so "50" alone is a fixed 50mm lens.
INSTANTIATE_TEST_SUITE_P(
    Cases, LensTextFormReading,
    ::testing::Values(TextFormCase{"24 70 2.8 0", Measure::range(24, 70), Measure::fixed(2.8)},
                      TextFormCase{"0 0 0 0", Measure::notSpecified(), Measure::notSpecified()},
                      TextFormCase{"0 50 0 0", Measure::fixed(50), Measure::notSpecified()},
                      TextFormCase{"70 24 4 4", Measure::range(70, 24), Measure::fixed(4)},
                      TextFormCase{"50 0 2,8 0", Measure::fixed(50), Measure::notSpecified()},
                      TextFormCase{"1,200 0 0 0", Measure::notSpecified(), Measure::notSpecified()},
                      TextFormCase{"50", Measure::fixed(50), Measure::notSpecified()}));

// textForm writes unknown ends as 0; the JSON round trip restores an equal lens, and a bare number
// in place of the stored form throws TypeMismatchError.
TEST(LensSpecification, textFormRoundTrips) {
    LocaleScope locale("en_US");
    const LensSpecification lens(Measure::range(24, 70), Measure::fixed(2.8));
    EXPECT_EQ(lens.textForm(), QStringLiteral("24 70 2.8 0"));
    EXPECT_EQ(LensSpecification::fromJson(lens.toJson()), lens);
    EXPECT_EQ(LensSpecification(Measure::fixed(50), Measure::notSpecified()).textForm(),
              QStringLiteral("50 0 0 0"));
    EXPECT_THROW(LensSpecification::fromJson(QJsonValue(24)), TypeMismatchError);
}

// textForm follows the locale, so German writes 2,8, which fromTextForm reads as unknown, losing
// the aperture.
TEST(LensSpecification, decimalCommaDoesNotReadBack) {
    LocaleScope locale("de_DE");
    const LensSpecification lens(Measure::fixed(50), Measure::fixed(2.8));
    EXPECT_EQ(lens.textForm(), QStringLiteral("50 0 2,8 0"));
    EXPECT_EQ(LensSpecification::fromTextForm(lens.textForm()).aperture, Measure::notSpecified());
}

// description ignores the locale: even under de_DE each of the four numbers is written with a
// point and at least one decimal.
TEST(LensSpecification, descriptionWritesShortestDecimals) {
    LocaleScope locale("de_DE");
    EXPECT_EQ(LensSpecification(Measure::range(24, 70), Measure::fixed(2.8)).description(),
              QStringLiteral("Lens (24.0 70.0 2.8 0.0)"));
}

// The two choices are stored as integers (min as 1, max as 2, none as 3) and the style by name; an
// integer that is no LensValues, such as 4, makes fromJson throw DataCorruptedError.
TEST(LensSpecificationFormat, serialisesRawValues) {
    const LensSpecificationFormat format(LensValues::min, LensValues::none, Style::ratio);
    const QJsonObject stored = format.toJson();
    EXPECT_EQ(stored.value(QStringLiteral("focalLength")).toInt(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("aperture")).toInt(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("apertureStyle")).toString(), QStringLiteral("ratio"));
    EXPECT_EQ(LensSpecificationFormat::fromJson(stored), format);
    EXPECT_EQ(qHash(format), qHash(LensSpecificationFormat(LensValues::min, LensValues::none, Style::ratio)));
    QJsonObject broken = stored;
    broken.insert(QStringLiteral("aperture"), 4);
    EXPECT_THROW(LensSpecificationFormat::fromJson(broken), DataCorruptedError);
    EXPECT_EQ(lensValues(4), std::nullopt);
    EXPECT_EQ(lensValues(2), LensValues::max);
}

} // namespace
