#pragma once

#include "app/data/TokenPreset.h"

#include <QString>
#include <functional>
#include <vector>

class QMenu;

namespace Tessery {

// The presets offered on a pattern row of the settings sheet: the built-in presets, the
// user's presets of that kind, and "Save User Preset". Each entry calls back with the
// pattern text it stands for and a name for the log.
struct PatternPresetActions {
    std::function<void(const QString& presetName, const QString& text)> apply;
    std::function<void()> saveAsPreset;
};

void fillCapturePresetMenu(QMenu* menu, const std::vector<TokenPreset>& userPresets,
                           const PatternPresetActions& actions);
void fillOutputPresetMenu(QMenu* menu, const std::vector<TokenPreset>& userPresets,
                          const PatternPresetActions& actions);

} // namespace Tessery
