#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace Quillmark {

// A Unicode date-pattern formatter with the process's default locale, calendar and time zone
// (ICU's defaults, taken when it first formats). Not thread-safe: format() sets the pattern each time.
class DateFormatter {
public:
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // The date formatted with the pattern (such as "yyyy" or "MMM dd yyyy"); "" when the
    // formatter could not be made.
    QString format(const QString& pattern, const QDateTime& date);
    // The same for milliseconds since 1970-01-01 00:00 UTC.
    QString format(const QString& pattern, double millisecondsSinceEpoch);

    // 1 January of the year 1, 00:00 UTC, in milliseconds since 1970 (proleptic Gregorian).
    static constexpr double distantPast = -62135596800000.0;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Quillmark
