#include "app/data/DateFormatStyle.h"
#include "app/data/tests/Printers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Tessery;

namespace {

TEST(DateFormatStyle, TwoDigitFieldsInTheLocaleOrder) {
    const DateFormatStyle style = DateFormatStyle::standard();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString englishPattern = style.pattern(english);
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("MM"))) << englishPattern.toStdString();
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("dd")));
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("hh")));
    EXPECT_TRUE(englishPattern.contains(QStringLiteral("a")));
    EXPECT_TRUE(style.pattern(german).contains(QStringLiteral("HH")));
    EXPECT_FALSE(style.pattern(german).contains(QStringLiteral("a")));

    const QDateTime date(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString text = style.format(date, english);
    EXPECT_TRUE(text.startsWith(QStringLiteral("03/05/2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("02:07:09"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();
    EXPECT_EQ(style.format(date, german), QStringLiteral("05.03.2024, 14:07:09"));
}

} // namespace
