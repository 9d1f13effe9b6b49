/*
 * Bounds a value to a closed range or, for integers, a half-open one, either returning the clamped
 * copy or overwriting the value in place; the free functions only forward to each range's clamp.
 */
#pragma once

#include <algorithm>
#include <concepts>

namespace TessExtensions {

// lower...upper, both included.
template <class T>
struct ClosedRange {
    T lower;
    T upper;

    // max comes first, so when lower exceeds upper the result is upper.
    T clamp(const T& value) const { return std::min(std::max(value, lower), upper); }
};

// lower..<upper, for integer-like bounds: the upper limit is upper - 1.
template <std::integral T>
struct HalfOpenRange {
    T lower;
    T upper;

    // With lower 0 and upper 5, 7 becomes 4 and -2 becomes 0.
    T clamp(const T& value) const { return std::min(std::max(value, lower), static_cast<T>(upper - 1)); }
};

template <class T>
T clamped(const T& value, const ClosedRange<T>& range) {
    return range.clamp(value);
}

template <std::integral T>
T clamped(const T& value, const HalfOpenRange<T>& range) {
    return range.clamp(value);
}

template <class T>
void clamp(T& value, const ClosedRange<T>& range) {
    value = range.clamp(value);
}

template <std::integral T>
void clamp(T& value, const HalfOpenRange<T>& range) {
    value = range.clamp(value);
}

} // namespace TessExtensions
