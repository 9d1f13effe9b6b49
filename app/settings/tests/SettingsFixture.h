#pragma once

#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/testing/ObservationBarrier.h"
#include "platform/testing/TestEnvironment.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Tessery {

// A real preset store in the test's private data folder and user defaults kept in a
// temporary settings file, read back through a connection of its own.
class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture()
        : presets(openPresetStore())
        , defaults(
              std::make_unique<Platform::UserDefaults>(folder.filePath(QStringLiteral("settings.ini")))) {}

    // The keys the settings file holds, read by a fresh reader once it is written.
    QStringList storedKeys() const {
        defaults->flush();
        QSettings file(defaults->fileName(), QSettings::IniFormat);
        return file.allKeys();
    }
    QVariant storedValue(const QString& key) const {
        defaults->flush();
        QSettings file(defaults->fileName(), QSettings::IniFormat);
        return file.value(key);
    }

    TokenPreset addPreset(const QString& name, PresetKind kind, const QString& pattern = {}) {
        TokenPreset preset = presets->createPreset(kind);
        preset.name = name;
        preset.pattern = pattern;
        presets->savePreset(preset);
        return preset;
    }
    // Waits until the manager's published list is what the store holds, `count` presets.
    bool waitForPresetCount(std::size_t count) {
        return ::Testing::waitUntil([&] {
            Platform::assertMainThread();
            return presets->presets().size() == count &&
                   presets->presets() ==
                       Tessery::PresetStoreAccess::queue(*presets).read(&PresetManager::fetchAll);
        });
    }

    // Waits until what the store's queue holds has run and reached the main thread, with
    // what the panes did on hearing of it.
    bool settle() { return ::Testing::observationsSettle(Tessery::PresetStoreAccess::queue(*presets)); }

    QTemporaryDir folder;
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<Platform::UserDefaults> defaults;
};

} // namespace Tessery
