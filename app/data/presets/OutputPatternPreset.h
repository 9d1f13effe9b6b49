/*
 * Declares the output presets and specialises PatternPresetCases with all three cases in menu
 * order, so the enum satisfies PatternPreset. Adding a case requires updating the enum, this array
 * and each switch in the source file together.
 */
#pragma once

#include "app/data/presets/PatternPreset.h"

#include <QString>
#include <array>

namespace Tessery {

// The built-in output-pattern presets, in menu order.
enum class OutputPatternPreset {
    sessionPath,
    recipeGroup,
    recipeFolder,
};

template <>
struct PatternPresetCases<OutputPatternPreset> {
    static constexpr std::array<OutputPatternPreset, 3> all{OutputPatternPreset::sessionPath,
                                                            OutputPatternPreset::recipeGroup,
                                                            OutputPatternPreset::recipeFolder};
};

QString identifier(OutputPatternPreset preset);
QString displayName(OutputPatternPreset preset);
QString pattern(OutputPatternPreset preset);

} // namespace Tessery
