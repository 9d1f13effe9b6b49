/*
 * Writes numbers in the user's locale and reads them in the POSIX C syntax, whatever the process
 * locale is.
 */
#include "ui_kit/exif/NumberText.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace Stopwise {

QString localizedNumber(double value, bool grouping) {
    QLocale locale;
    if (!grouping) {
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    }
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

namespace {

locale_t posixLocale() {
    // Made once and kept for the process: strtod_l needs a locale object, and the
    // POSIX one never changes.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<double> readNumber(const QString& text) {
    // strtod_l would skip leading white space itself, so it is rejected here to keep the read to
    // the whole text.
    if (text.isEmpty() || text.front().isSpace()) {
        return std::nullopt;
    }
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, posixLocale());
    // If nothing was read, or characters remain after the number, the text is not a number.
    if (end == begin || end != begin + bytes.size()) {
        return std::nullopt;
    }
    return value;
}

double roundedHalfAwayFromZero(double value) {
    return std::round(value);
}

} // namespace Stopwise
