#pragma once

#include "app/data/PresetManager.h"

#include <QString>
#include <memory>

namespace Tessery {

// The folder of the preset store: "Tessery" in the user's data folder
// (~/.local/share/Tessery).
QString presetStoreFolder();

// Makes the store's folder, opens (and creates) "Presets.db" in it and returns the
// ready manager. Throws PresetStoreError when the folder cannot be made, the
// database's error for a file that cannot be opened as a database, or the
// migration's error. The application cannot start without the store.
std::unique_ptr<PresetManager> openPresetStore();

} // namespace Tessery
