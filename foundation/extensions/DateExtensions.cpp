/*
 * Computes whole-unit differences between two instants. Calendar units go through an ICU calendar
 * in the default time zone and locale; clock units divide elapsed milliseconds. Any ICU failure
 * yields 0, which looks the same as a real zero difference.
 */
#include "foundation/extensions/DateExtensions.h"

#include <memory>
#include <unicode/calendar.h>

namespace TessExtensions {

namespace {

std::int64_t calendarDifference(const QDateTime& date, const QDateTime& from, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    // A fresh calendar is created for each call, in the default time zone and locale; the
    // unique_ptr deletes it on every return.
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status) || !calendar) {
        return 0;
    }
    calendar->setTime(static_cast<UDate>(from.toMSecsSinceEpoch()), status);
    // fieldDifference advances the calendar from `from` toward `date` and returns how many whole
    // `field` units fit, as a 32-bit count.
    const int32_t difference =
        calendar->fieldDifference(static_cast<UDate>(date.toMSecsSinceEpoch()), field, status);
    return U_FAILURE(status) ? 0 : difference;
}

std::int64_t elapsed(const QDateTime& date, const QDateTime& from, std::int64_t unitMilliseconds) {
    // Integer division truncates toward zero: 90 minutes later gives 1 hour, and 90 minutes
    // earlier gives -1.
    return (date.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / unitMilliseconds;
}

} // namespace

std::int64_t years(const QDateTime& date, const QDateTime& from) {
    return calendarDifference(date, from, UCAL_YEAR);
}

std::int64_t months(const QDateTime& date, const QDateTime& from) {
    return calendarDifference(date, from, UCAL_MONTH);
}

std::int64_t weeks(const QDateTime& date, const QDateTime& from) {
    return calendarDifference(date, from, UCAL_WEEK_OF_YEAR);
}

std::int64_t days(const QDateTime& date, const QDateTime& from) {
    return calendarDifference(date, from, UCAL_DATE);
}

std::int64_t hours(const QDateTime& date, const QDateTime& from) {
    return elapsed(date, from, 3600 * 1000);
}

std::int64_t minutes(const QDateTime& date, const QDateTime& from) {
    return elapsed(date, from, 60 * 1000);
}

std::int64_t seconds(const QDateTime& date, const QDateTime& from) {
    return elapsed(date, from, 1000);
}

QString stringForNow(const QString& format, const QLocale& locale) {
    return locale.toString(QDateTime::currentDateTime(), format);
}

QString stringForNow(QLocale::FormatType format, const QLocale& locale) {
    return locale.toString(QDateTime::currentDateTime(), format);
}

} // namespace TessExtensions
