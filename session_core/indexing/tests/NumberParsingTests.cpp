/*
 * Table-driven tests for parseDecimalInteger and parseDecimalDouble: each case pairs a text with
 * the expected optional, nullopt meaning the text is refused. The PrintTo overloads make gtest
 * show a failing parameter as its quoted text.
 */
#include "session_core/indexing/NumberParsing.h"

#include <QString>
#include <gtest/gtest.h>
#include <limits>

using namespace Keelstone;

struct IntegerCase {
    const char* text;
    std::optional<std::int64_t> expected;
};

// Found by gtest through argument-dependent lookup; without it a failing case prints as raw bytes.
void PrintTo(const IntegerCase& value, std::ostream* out) {
    *out << '"' << value.text << '"';
}

class DecimalIntegerTests : public testing::TestWithParam<IntegerCase> {};

TEST_P(DecimalIntegerTests, ParsesOnlyWholeSignedDigitRuns) {
    EXPECT_EQ(parseDecimalInteger(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Signs and leading zeros are accepted, and both int64 bounds parse exactly, while one past the
// maximum is refused. An empty text, a lone or double sign, surrounding spaces, a decimal point,
// an exponent, a non-ASCII digit and a hex prefix are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalIntegerTests,
    testing::Values(IntegerCase{"4", 4}, IntegerCase{"+5", 5}, IntegerCase{"-1", -1}, IntegerCase{"007", 7},
                    IntegerCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                    IntegerCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                    IntegerCase{"9223372036854775808", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"+", std::nullopt}, IntegerCase{"-", std::nullopt},
                    IntegerCase{"+-1", std::nullopt}, IntegerCase{" 4", std::nullopt},
                    IntegerCase{"4 ", std::nullopt}, IntegerCase{"4.0", std::nullopt},
                    IntegerCase{"1e3", std::nullopt}, IntegerCase{"٣", std::nullopt},
                    IntegerCase{"0x10", std::nullopt}));

struct DoubleCase {
    const char* text;
    std::optional<double> expected;
};

void PrintTo(const DoubleCase& value, std::ostream* out) {
    *out << '"' << value.text << '"';
}

class DecimalDoubleTests : public testing::TestWithParam<DoubleCase> {};

TEST_P(DecimalDoubleTests, ParsesWholeCLocaleNumbers) {
    EXPECT_EQ(parseDecimalDouble(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Unlike the integer parser, exponents are accepted here. Surrounding spaces, a decimal comma,
// leading text, a second point, infinity and NaN in any spelling, and the overflowing 1e999 are
// refused.
INSTANTIATE_TEST_SUITE_P(Texts, DecimalDoubleTests,
                         testing::Values(DoubleCase{"0", 0.0}, DoubleCase{"5.6", 5.6},
                                         DoubleCase{"+2.8", 2.8}, DoubleCase{"-0.5", -0.5},
                                         DoubleCase{"1e-3", 0.001},
                                         DoubleCase{"1700000000.25", 1700000000.25}, DoubleCase{"8", 8.0},
                                         DoubleCase{" 5.6", std::nullopt}, DoubleCase{"5.6 ", std::nullopt},
                                         DoubleCase{"5,6", std::nullopt}, DoubleCase{"", std::nullopt},
                                         DoubleCase{"f/5.6", std::nullopt}, DoubleCase{"5.6.1", std::nullopt},
                                         DoubleCase{"inf", std::nullopt},
                                         DoubleCase{"-infinity", std::nullopt},
                                         DoubleCase{"nan", std::nullopt}, DoubleCase{"NAN", std::nullopt},
                                         DoubleCase{"1e999", std::nullopt}));
