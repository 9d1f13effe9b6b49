/*
 * Formats counts with Qt and percentages with ICU, following the given locale.
 */
#include "app/data/NumberFormat.h"

#include <memory>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace Tessery {

QString formatCount(std::int64_t count, const QLocale& locale) {
    QLocale grouped = locale;
    // Clearing the omit flag forces grouping: in en_US, 12345 becomes "12,345".
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<qlonglong>(count));
}

// The fraction is scaled by 100 with exactly one decimal, so 0.256 gives "25.6%" in English.
QString formatPercent(double fraction, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(locale.name().toLatin1().constData()), status));
    if (U_FAILURE(status) || !format) {
        // ICU without data for the locale: the plain English form.
        return QString::number(fraction * 100, 'f', 1) + QLatin1Char('%');
    }
    format->setMinimumFractionDigits(1);
    format->setMaximumFractionDigits(1);
    icu::UnicodeString text;
    format->format(fraction, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace Tessery
