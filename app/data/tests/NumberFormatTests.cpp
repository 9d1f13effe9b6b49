/*
 * Checks formatPercent and formatCount against fixed strings in several locales, with one test for
 * each function.
 */
#include "app/data/formatting/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

struct PercentCase {
    const char* locale;
    double fraction;
    const char* expected;
};

// A fraction is scaled to percent with exactly one decimal: 1/6 gives 16.666… and rounds to 16.7.
// The locale decides the decimal mark, the space before the sign and which side the sign goes on.
TEST(NumberFormat, PercentagesKeepOneFractionDigitInTheLocalesForm) {
    const PercentCase cases[] = {
        {"en_US", 0.4, "40.0%"},
        {"en_US", 0.0, "0.0%"},
        {"en_US", 1.0, "100.0%"},
        {"en_US", 1.0 / 6, "16.7%"},
        {"en_US", 0.5, "50.0%"},
        // Single precision, as the tag and rating shares are computed.
        {"en_US", static_cast<double>(4.0f / 10.0f), "40.0%"},
        {"de_DE", 0.5, "50,0\u00a0%"},
        {"fr_FR", 0.125, "12,5\u00a0%"},
        // The sign leads in Turkish.
        {"tr_TR", 0.125, "%12,5"},
        {"tr_TR", 0.0, "%0,0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tessery::formatPercent(c.fraction, QLocale(QString::fromLatin1(c.locale))),
                  QString::fromUtf8(c.expected))
            << c.locale << " " << c.fraction;
    }
}

TEST(NumberFormat, CountsAreGroupedAsTheLocaleGroupsThem) {
    QLocale plain(QStringLiteral("en_US"));
    // The expected result is still grouped even though this locale asks to omit group separators,
    // so formatCount groups regardless of that option.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(Tessery::formatCount(1234567, plain), QStringLiteral("1,234,567"));
    EXPECT_EQ(Tessery::formatCount(0, QLocale(QStringLiteral("en_US"))), QStringLiteral("0"));
    // A negative count keeps its minus sign and is grouped like a positive one.
    EXPECT_EQ(Tessery::formatCount(-1200, QLocale(QStringLiteral("en_US"))), QStringLiteral("-1,200"));
    EXPECT_EQ(Tessery::formatCount(1234567, QLocale(QStringLiteral("de_DE"))), QStringLiteral("1.234.567"));
}

} // namespace
