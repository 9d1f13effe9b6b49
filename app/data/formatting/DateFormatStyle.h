#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Tessery {

// How the document windows write dates: the locale's date-and-time order with the
// year in its default digits and month, day, hour (with an abbreviated AM/PM
// marker where the locale uses one), minute and second in two digits each.
class DateFormatStyle {
public:
    // The default style of the windows.
    static DateFormatStyle standard();

    // The locale's pattern for the style (Unicode date-pattern syntax).
    QString pattern(const QLocale& locale = QLocale()) const;
    // The date in the process's time zone; "" when the locale has no formatter.
    QString format(const QDateTime& date, const QLocale& locale = QLocale()) const;

    const QString& skeleton() const { return m_skeleton; }

    friend bool operator==(const DateFormatStyle&, const DateFormatStyle&) = default;

private:
    explicit DateFormatStyle(QString skeleton)
        : m_skeleton(std::move(skeleton)) {}

    // The fields asked for, in ICU's skeleton syntax ("j" is the locale's hour).
    QString m_skeleton;
};

} // namespace Tessery
