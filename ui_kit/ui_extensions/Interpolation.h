#pragma once

namespace TessUIExtensions {

// Straight from `from` to `to`; progress is not clamped, so it extrapolates.
inline double interpolate(double from, double to, double progress) {
    return from + (to - from) * progress;
}

// The first half of the progress runs from `from` to `through`, the second from
// `through` to `to`.
inline double interpolate(double from, double to, double through, double progress) {
    return progress < 0.5 ? interpolate(from, through, progress * 2)
                          : interpolate(through, to, (progress - 0.5) * 2);
}

// The quadratic Bézier curve from `from` to `to` with the control value `control`.
inline double interpolateBezier(double from, double to, double control, double progress) {
    const double rest = 1 - progress;
    return rest * rest * from + 2 * rest * progress * control + progress * progress * to;
}

} // namespace TessUIExtensions
