/*
 * Declares the capture presets and specialises PatternPresetCases with all three cases in menu
 * order. Together with the three overloads, this makes the enum satisfy the PatternPreset concept.
 * A case added to the enum must also be added to this list and to each switch.
 */
#pragma once

#include "app/data/presets/PatternPreset.h"

#include <QString>
#include <array>

namespace Tessery {

// The built-in capture-pattern presets, in menu order.
enum class CapturePatternPreset {
    singleFolder,
    shotFolders,
    shotFoldersGrouped,
};

template <>
struct PatternPresetCases<CapturePatternPreset> {
    // patternPreset() searches only this array, so a case missing from it can never be found by
    // its identifier.
    static constexpr std::array<CapturePatternPreset, 3> all{CapturePatternPreset::singleFolder,
                                                             CapturePatternPreset::shotFolders,
                                                             CapturePatternPreset::shotFoldersGrouped};
};

QString identifier(CapturePatternPreset preset);
QString displayName(CapturePatternPreset preset);
QString pattern(CapturePatternPreset preset);

} // namespace Tessery
