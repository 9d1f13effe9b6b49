#pragma once

#include "app/data/presets/PresetManager.h"

#include <QDate>
#include <QString>
#include <exception>
#include <memory>

namespace Tessery {

// The preset store start-up ends with when the store could not be opened as it is,
// and what the user is to be told about it.
struct RecoveredPresetStore {
    std::unique_ptr<PresetManager> manager;
    // The file or folder, in plain words what is wrong with it, and what Tessery did.
    QString description;
    QString failureReason;
    QString recoverySuggestion;
    // The presets live in memory only and are lost when the application quits.
    bool inMemory = false;
    // Where a store that could not be read was moved; empty when it stayed in place.
    QString movedTo;
};

// Start-up goes on after openPresetStore() failed with `failure`:
// - where the folder cannot be made or written to, presets are kept in memory,
//   starting from those of a store that can still be read;
// - a store that is not a database, is damaged, is laid out as something else, or is
//   not a file at all is renamed
//   "Presets.db.damaged-<today>" (numbered when taken) and a new one is made;
// - on any other failure (a store locked by another process, say) the file is left
//   as it is and presets are kept in memory; only a locked store is blamed on another
//   program.
// Throws only when not even a store in memory can be made.
RecoveredPresetStore recoverPresetStore(const std::exception& failure, const QDate& today);

} // namespace Tessery
