/*
 * Checks that inflect fills the "%lld" slot of a phrase with a locale-grouped count. It makes the
 * word that follows singular only when the count is exactly one.
 */
#include "app/data/formatting/Inflection.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct InflectionCase {
    const char* phrase;
    long long count;
    const char* expected;
};

TEST(Inflection, CountedPhrasesAgreeWithTheirNumber) {
    // Captures the default locale so it can be restored at the end. EXPECT failures don't stop the
    // test, so the restore is reached even after a failed check.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Zero and -1 keep the plural and only 1 singularizes, across -s, -ies and -es endings and
    // capitalized words. A phrase without the slot comes back unchanged.
    const InflectionCase cases[] = {
        {"%lld images", 0, "0 images"},
        {"%lld images", 1, "1 image"},
        {"%lld images", 2, "2 images"},
        {"%lld shots", 1, "1 shot"},
        {"Drop %lld Shots", 1, "Drop 1 Shot"},
        {"Restore %lld Shots", 3, "Restore 3 Shots"},
        {"Reset %lld Nicknames", 1, "Reset 1 Nickname"},
        {"%lld entries found", 1, "1 entry found"},
        {"%lld matches", 1, "1 match"},
        {"%lld boxes", 1, "1 box"},
        {"%lld images", -1, "-1 images"},
        {"%lld images", 1234567, "1,234,567 images"},
        {"%lld shots", 1000, "1,000 shots"},
        {"no number here", 1, "no number here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tessery::inflect(QString::fromUtf8(c.phrase), c.count), QString::fromUtf8(c.expected))
            << c.phrase << " / " << c.count;
    }
    // The count takes the locale's grouping.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Tessery::inflect(QStringLiteral("%lld images"), 100003), QStringLiteral("100.003 images"));
    QLocale::setDefault(before);
}

} // namespace
