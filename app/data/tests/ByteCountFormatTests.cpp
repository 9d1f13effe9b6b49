/*
 * Table-driven tests of file-style byte count text in US English, of the locale's decimal
 * separator in German, and of the plain integer and zero-size report cells.
 */
#include "app/data/formatting/ByteCountFormat.h"
#include "app/data/reports/ReportCells.h"
#include "app/data/tests/Printers.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

struct ByteCase {
    std::int64_t bytes;
    const char* text;
};

// Prints only the byte count, so a failing case is named by its input.
void PrintTo(const ByteCase& c, std::ostream* out) {
    *out << c.bytes;
}

class ByteCount : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteCount, FileStyleInEnglish) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(formatByteCount(GetParam().bytes, english), QString::fromUtf8(GetParam().text));
}

// The cases show decimal units of 1000 and rounding to whole KB (1499 gives 1 KB, 1500 gives 2
// KB). They also show 999999 rounding up into MB, one decimal for MB and two for GB, and a
// negative count keeping its sign.
INSTANTIATE_TEST_SUITE_P(Counts, ByteCount,
                         ::testing::Values(ByteCase{0, "Zero bytes"}, ByteCase{1, "1 byte"},
                                           ByteCase{512, "512 bytes"}, ByteCase{999, "999 bytes"},
                                           ByteCase{1000, "1 KB"}, ByteCase{1499, "1 KB"},
                                           ByteCase{1500, "2 KB"}, ByteCase{999'499, "999 KB"},
                                           ByteCase{999'999, "1 MB"}, ByteCase{1'234'567, "1.2 MB"},
                                           ByteCase{25'000'000, "25 MB"}, ByteCase{1'234'567'890, "1.23 GB"},
                                           ByteCase{1'000'000'000'000, "1 TB"}, ByteCase{-2048, "-2 KB"}));

TEST(ByteCount, FollowsTheLocaleDecimalSeparator) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The same count as the English "1.2 MB" case, written with a comma.
    EXPECT_EQ(formatByteCount(1'234'567, german), QStringLiteral("1,2 MB"));
}

TEST(ReportCells, IntegerCellHasNoGroupSeparator) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(integerCell(1234567, english), QStringLiteral("1234567"));
    EXPECT_EQ(integerCell(0, english), QStringLiteral("0"));
    // Zero is spelled out rather than shown as a number.
    EXPECT_EQ(sizeCell(0, english), QStringLiteral("Zero bytes"));
}

} // namespace
