/*
 * Converts between f-numbers and whole APEX aperture values, where one stop is a factor of the
 * square root of two.
 */
#include "ui_kit/exif/Apex.h"

#include <cmath>

namespace Stopwise {

double squareRootOfTwo() {
    static const double value = std::sqrt(2.0);
    return value;
}

qint64 apertureValue(double fNumber) {
    if (!(fNumber > 0) || !std::isfinite(fNumber)) {
        return 0;
    }
    // For f/2.8 the quotient is about 2.97, which rounds to 3.
    return std::llround(std::log(fNumber) / std::log(squareRootOfTwo()));
}

double fNumber(double apertureValue, double offset) {
    return std::pow(squareRootOfTwo(), apertureValue + offset);
}

} // namespace Stopwise
