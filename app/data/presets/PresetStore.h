#pragma once

#include "app/data/presets/PresetManager.h"
#include "platform/sql/Configuration.h"

#include <QString>
#include <memory>

namespace Tessery {

// The folder of the preset store: "Tessery" in the user's data folder
// (~/.local/share/Tessery).
QString presetStoreFolder();
// The store file, "Presets.db" in that folder.
QString presetStorePath();

// The configuration every connection to the store is opened with.
Platform::Sql::Configuration presetStoreConfiguration();

// Makes the store's folder, opens (and creates) "Presets.db" in it and returns the
// ready manager. Throws PresetStoreError when the folder cannot be made or written
// to, or the file fails its integrity check; the database's error for a file that
// cannot be opened as a database; or the migration's error.
std::unique_ptr<PresetManager> openPresetStore();

// The folder made when missing, or PresetStoreError (folder) saying why it cannot be
// made or written to.
void preparePresetStoreFolder(const QString& folder);

} // namespace Tessery
