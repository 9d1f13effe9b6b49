#pragma once

#include <algorithm>
#include <concepts>

namespace TessExtensions {

// from + (to - from) × time; a time outside 0...1 extrapolates.
template <std::floating_point T>
T lerp(T from, T to, T time) {
    return from + (to - from) * time;
}

// With clamped set the time is first kept within 0...1.
template <std::floating_point T>
T lerp(T from, T to, T time, bool clamped) {
    return lerp(from, to, clamped ? std::clamp(time, T(0), T(1)) : time);
}

// A path from `from` through `through` (reached at one half) to `to`.
template <std::floating_point T>
T lerpThrough(T from, T to, T through, T time) {
    const T half = T(1) / T(2);
    if (time < half) {
        return lerp(from, through, time * 2);
    }
    return lerp(through, to, (time - half) * 2);
}

// The quadratic curve from `from` to `to` with the control value `control`.
template <std::floating_point T>
T curve(T from, T to, T control, T time) {
    const T a = lerp(from, control, time);
    const T b = lerp(control, to, time);
    return lerp(a, b, time);
}

} // namespace TessExtensions
