#include "app/data/formatting/NumberFormat.h"

#include <memory>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>
#include <unordered_map>

namespace Tessery {

QString formatCount(std::int64_t count, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<qlonglong>(count));
}

namespace {

// Building an ICU formatter costs far more than formatting with it, and a table asks
// for one percentage per visible cell: one formatter per locale and thread.
const icu::NumberFormat* percentFormat(const QLocale& locale) {
    thread_local std::unordered_map<QString, std::unique_ptr<icu::NumberFormat>> formats;
    const QString name = locale.name();
    const auto found = formats.find(name);
    if (found != formats.end()) {
        return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(name.toLatin1().constData()), status));
    if (U_FAILURE(status)) {
        format.reset();
    }
    if (format) {
        format->setMinimumFractionDigits(1);
        format->setMaximumFractionDigits(1);
    }
    return formats.emplace(name, std::move(format)).first->second.get();
}

} // namespace

QString formatPercent(double fraction, const QLocale& locale) {
    const icu::NumberFormat* format = percentFormat(locale);
    if (!format) {
        // ICU without data for the locale: the plain English form.
        return QString::number(fraction * 100, 'f', 1) + QLatin1Char('%');
    }
    icu::UnicodeString text;
    format->format(fraction, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace Tessery
