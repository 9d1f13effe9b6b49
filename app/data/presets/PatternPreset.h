#pragma once

#include <QString>
#include <array>
#include <concepts>
#include <optional>
#include <type_traits>

namespace Tessery {

// A built-in preset: an enumeration whose cases (in their fixed order) each have an
// identifier (raw value and identity), a display name and a pattern string.
// An enumeration conforms by specialising PatternPresetCases with its cases and
// providing identifier(), displayName() and pattern() overloads.
template <typename P>
struct PatternPresetCases;

template <typename P>
concept PatternPreset = std::is_enum_v<P> && requires(P preset) {
    { PatternPresetCases<P>::all.size() } -> std::convertible_to<std::size_t>;
    { identifier(preset) } -> std::convertible_to<QString>;
    { displayName(preset) } -> std::convertible_to<QString>;
    { pattern(preset) } -> std::convertible_to<QString>;
};

// The case whose identifier equals `wanted` exactly, or nullopt.
template <PatternPreset P>
std::optional<P> patternPreset(const QString& wanted) {
    for (const P preset : PatternPresetCases<P>::all) {
        if (identifier(preset) == wanted) {
            return preset;
        }
    }
    return std::nullopt;
}

} // namespace Tessery
