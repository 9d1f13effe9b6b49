#pragma once

#include <QString>
#include <optional>

namespace Stopwise {

// A number in the current locale's default format: its decimal separator and,
// unless `grouping` is false, its grouping; as many fraction digits as the value
// needs and none for a whole number.
QString localizedNumber(double value, bool grouping = true);

// Reads a whole text as a number in the C library's syntax in the POSIX locale
// (sign, digits with "." as the decimal point, exponent, hexadecimal, infinity,
// not-a-number). Leading white space, trailing characters and an empty text do not read.
std::optional<double> readNumber(const QString& text);

// Rounds to the nearest whole number, halves away from zero.
double roundedHalfAwayFromZero(double value);

} // namespace Stopwise
