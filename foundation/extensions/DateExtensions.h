#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace TessExtensions {

// The current calendar's difference from `from` to `date` in one unit: whole units, negative when
// `date` is earlier. Years, months, weeks and days follow the calendar in the local time zone
// (a day across a daylight-saving change is still one day); hours, minutes and seconds are elapsed time.
std::int64_t years(const QDateTime& date, const QDateTime& from);
std::int64_t months(const QDateTime& date, const QDateTime& from);
std::int64_t weeks(const QDateTime& date, const QDateTime& from);
std::int64_t days(const QDateTime& date, const QDateTime& from);
std::int64_t hours(const QDateTime& date, const QDateTime& from);
std::int64_t minutes(const QDateTime& date, const QDateTime& from);
std::int64_t seconds(const QDateTime& date, const QDateTime& from);

// The current date and time as the formatter writes it.
QString stringForNow(const QString& format, const QLocale& locale = QLocale());
QString stringForNow(QLocale::FormatType format = QLocale::ShortFormat, const QLocale& locale = QLocale());

} // namespace TessExtensions
