#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Tessery {

// Whether a user preset is meant for capture patterns or for output patterns;
// stored in the preset store as its raw value.
enum class PresetKind {
    capture,
    output,
};

inline constexpr std::array<PresetKind, 2> allPresetKinds{PresetKind::capture, PresetKind::output};

// "capture" or "output".
QString rawValue(PresetKind kind);
// The kind of a raw value; nullopt for any other text (case-sensitive).
std::optional<PresetKind> presetKind(const QString& rawValue);
// The raw value with its first letter capitalised in the user's locale.
QString displayText(PresetKind kind);

} // namespace Tessery
