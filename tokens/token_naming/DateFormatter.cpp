#include "tokens/token_naming/DateFormatter.h"

#include <limits>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Quillmark {

struct DateFormatter::Private {
    bool made = false;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter()
    : d(std::make_unique<Private>()) {}

DateFormatter::~DateFormatter() = default;

QString DateFormatter::format(const QString& pattern, const QDateTime& date) {
    return format(pattern, double(date.toMSecsSinceEpoch()));
}

QString DateFormatter::format(const QString& pattern, double millisecondsSinceEpoch) {
    // Making an ICU formatter costs far more than decoding a pattern, and most decoded tokens
    // are never rendered; so it is made on the first rendering and kept.
    if (!d->made) {
        d->made = true;
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(status);
        if (U_SUCCESS(status)) {
            // ICU's Gregorian calendar counts Julian days before October 1582, which
            // shows the distant past as 3 January of the year 1. Dates here are proleptic
            // Gregorian throughout; a locale's other calendar stays as it is.
            std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
            if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
                gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
                format->adoptCalendar(calendar.release());
            }
        }
        if (U_SUCCESS(status)) {
            d->format = std::move(format);
        }
    }
    if (!d->format) {
        return {};
    }
    d->format->applyPattern(
        icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size())));
    icu::UnicodeString result;
    d->format->format(millisecondsSinceEpoch, result);
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace Quillmark
