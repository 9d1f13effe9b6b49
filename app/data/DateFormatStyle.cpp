/*
 * Formats dates through ICU from a skeleton: the locale's generator picks the best matching
 * pattern, and a `SimpleDateFormat` renders the date with it. Any ICU failure gives an empty
 * string.
 */
#include "app/data/DateFormatStyle.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Tessery {

namespace {

// Both types hold UTF-16, so the buffer is passed as is, with its length in code units.
icu::UnicodeString unicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString qString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale) {
    // ICU reads the Qt locale name, for example "de_DE".
    return icu::Locale(locale.name().toLatin1().constData());
}

} // namespace

DateFormatStyle DateFormatStyle::standard() {
    // Year, two-digit month and day, hour, minutes and seconds. "j" takes the locale's preferred
    // 12- or 24-hour clock.
    return DateFormatStyle(QStringLiteral("yMMddjjmmss"));
}

QString DateFormatStyle::pattern(const QLocale& locale) const {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !generator) {
        return {};
    }
    const icu::UnicodeString best =
        generator->getBestPattern(unicode(m_skeleton), UDATPG_MATCH_ALL_FIELDS_LENGTH, status);
    return U_FAILURE(status) ? QString() : qString(best);
}

QString DateFormatStyle::format(const QDateTime& date, const QLocale& locale) const {
    const QString datePattern = pattern(locale);
    if (datePattern.isEmpty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(unicode(datePattern), icuLocale(locale), status);
    if (U_FAILURE(status)) {
        return {};
    }
    icu::UnicodeString result;
    // ICU's `UDate` is milliseconds since the epoch, the same count Qt gives.
    formatter.format(static_cast<UDate>(date.toMSecsSinceEpoch()), result);
    return qString(result);
}

} // namespace Tessery
