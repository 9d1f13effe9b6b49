/*
 * Checks DateFormatStyle: the locale decides the field order, a 12- or 24-hour clock and the
 * day-period marker, and every field is two digits. The formatters it keeps must stay correct when
 * locales and threads alternate.
 */
#include "app/data/formatting/DateFormatStyle.h"
#include "app/data/tests/Printers.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Tessery;

namespace {

TEST(DateFormatStyle, TwoDigitFieldsInTheLocaleOrder) {
    const DateFormatStyle style = DateFormatStyle::standard();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // US English uses a 12-hour clock with a period marker; German uses a 24-hour clock without
    // one.
    const QString englishPattern = style.pattern(english);
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("MM"))) << englishPattern.toStdString();
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("dd")));
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("hh")));
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("a")));
    EXPECT_TRUE(style.pattern(german).contains(QStringLiteral("HH")));
    EXPECT_FALSE(style.pattern(german).contains(QStringLiteral("a")));

    // A single-digit month, day, minute and second, and an afternoon hour, show the padding and
    // the clock: 14:07:09 reads 02:07:09 PM in US English.
    const QDateTime date(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString text = style.format(date, english);
    EXPECT_TRUE(text.startsWith(QStringLiteral("03/05/2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("02:07:09"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    EXPECT_EQ(style.format(date, german), QStringLiteral("05.03.2024, 14:07:09"));
}

// Formatters are kept per thread, locale and style: alternating locales and threads
// must each still get their own text.
TEST(DateFormatStyle, KeptFormattersAnswerPerLocaleAndThread) {
    const DateFormatStyle style = DateFormatStyle::standard();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDateTime date(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString englishText = style.format(date, english);
    const QString germanText = style.format(date, german);
    ASSERT_NE(englishText, germanText);
    // Repeats alternate the locale on one thread; a time one minute later must not give back the
    // kept text of the earlier time.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(style.format(date, english), englishText);
        EXPECT_EQ(style.format(date, german), germanText);
        EXPECT_EQ(style.format(date.addSecs(60), german), QStringLiteral("05.03.2024, 14:08:09"));
    }

    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    // Four threads make 500 calls each, with the locale picked by (i + t) % 2, so neighbouring
    // threads start on different locales.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const QLocale& locale = (i + t) % 2 ? english : german;
                const QString& expected = (i + t) % 2 ? englishText : germanText;
                // Each thread counts into its own slot, so the tally needs no lock.
                wrong[std::size_t(t)] += style.format(date, locale) != expected;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
