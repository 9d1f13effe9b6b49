/*
 * Formats byte counts by dividing by 1000 through a fixed unit table and rounding to each unit's
 * fraction digits. It steps up one unit when rounding reaches 1000.
 */
#include "app/data/formatting/ByteCountFormat.h"

#include <array>
#include <cmath>

namespace Tessery {

namespace {

struct Unit {
    const char* name;
    int fractionDigits;
};

constexpr std::array<Unit, 7> units{{
    {"bytes", 0},
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

// The value rounded to `digits` fraction digits, without trailing zeros.
QString number(double value, int digits, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Formats with fixed digits, then strips trailing zeros and a bare decimal point: 1.50 ->
    // "1.5", 2.00 -> "2".
    QString text = plain.toString(value, 'f', digits);
    const QString point = plain.decimalPoint();
    if (digits > 0 && text.contains(point)) {
        while (text.endsWith(plain.zeroDigit())) {
            text.chop(plain.zeroDigit().size());
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}

} // namespace

QString formatByteCount(std::int64_t byteCount, const QLocale& locale) {
    if (byteCount == 0) {
        return QStringLiteral("Zero bytes");
    }
    const bool negative = byteCount < 0;
    // The magnitude is formatted and the locale's minus sign is prefixed, so the sign is handled
    // the same way for every unit.
    const double magnitude = std::fabs(static_cast<double>(byteCount));
    const QString sign = negative ? locale.negativeSign() : QString();
    if (magnitude < 1000) {
        // Counts under 1000 are whole bytes and take the singular only for exactly one: 1 -> "1
        // byte".
        const auto count = static_cast<std::int64_t>(magnitude);
        return sign + locale.toString(count) +
               (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    std::size_t index = 1;
    double value = magnitude / 1000;
    while (index + 1 < units.size() && value >= 1000) {
        value /= 1000;
        ++index;
    }
    // A value that rounds up to 1,000 is written in the next unit.
    const double scale = std::pow(10.0, units[index].fractionDigits);
    // For example, with 999,999 bytes the value 999.999 KB rounds to 1000 at zero digits. It moves
    // to 0.999999 MB, which rounds to "1.0" and prints as "1 MB".
    if (std::round(value * scale) / scale >= 1000 && index + 1 < units.size()) {
        value /= 1000;
        ++index;
    }
    return sign + number(value, units[index].fractionDigits, locale) + u' ' +
           QLatin1String(units[index].name);
}

} // namespace Tessery
