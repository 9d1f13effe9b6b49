#pragma once

#include <QtGlobal>
#include <concepts>

namespace Stopwise {

// The square root of two: one stop of aperture is a factor of it in f-number.
double squareRootOfTwo();

// The whole APEX aperture value (2·log2 of the f-number) of a positive f-number,
// rounded half away from zero. An f-number that is not positive and finite gives 0.
qint64 apertureValue(double fNumber);

// The f-number of an APEX aperture value moved by `offset` stops.
double fNumber(double apertureValue, double offset = 0);
template <std::integral T>
double fNumber(T apertureValue, double offset = 0) {
    return fNumber(double(apertureValue), offset);
}

} // namespace Stopwise
