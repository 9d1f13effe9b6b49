/*
 * Builds an easing curve that follows an underdamped spring released from 0 and settling at 1.
 */
#include "app/views/status/SpringCurve.h"

#include <cmath>
#include <numbers>

namespace Tessery {

namespace {

constexpr double response = 0.5;
constexpr double dampingFraction = 0.85;

// A damped spring released from 0 towards 1; `progress` runs over the animation.
qreal spring(qreal progress) {
    // At full progress the curve gives exactly 1: the formula at 0.6 s still yields about 1.003.
    if (progress >= 1) {
        return 1;
    }
    const double stiffness = 2 * std::numbers::pi / response;
    const double decay = dampingFraction * stiffness;
    const double frequency = stiffness * std::sqrt(1 - dampingFraction * dampingFraction);
    // Progress becomes seconds; for example, 0.5 of 600 ms is 0.3 s.
    const double t = progress * springMilliseconds / 1000.0;
    return 1 - std::exp(-decay * t) * (std::cos(frequency * t) + decay / frequency * std::sin(frequency * t));
}

} // namespace

QEasingCurve springCurve() {
    QEasingCurve curve;
    curve.setCustomType(spring);
    return curve;
}

} // namespace Tessery
