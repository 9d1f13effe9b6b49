/*
 * Builds the settings window as the application does, with a real store, defaults, updater and
 * updater delegate. It checks the four tab titles, the width and the object name. It then saves a
 * picture of each tab, and one of the Presets pane with a preset's editor open, into the folder
 * named by TESSERY_SCREENSHOTS.
 */
#include "app/settings/PresetEditView.h"
#include "app/settings/PresetsPreferencesView.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/tests/SettingsFixture.h"
#include "platform/updates/Updater.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "updater/TessUpdaterDelegate.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace Tessery;

namespace {

class SettingsWindowPanes : public SettingsFixture {};

// Builds the window as the application does, and leaves a picture of each pane in
// the dark palette in the build folder for review.
TEST_F(SettingsWindowPanes, FourPanesUnderTheirTabs) {
    TessUI::applyAppearance(*qApp);
    const TokenPreset portrait = addPreset(QStringLiteral("Portrait"), PresetKind::capture,
                                           QStringLiteral("{Shot shotName}/{Shot shotName}"));
    addPreset(QStringLiteral("Web JPEG"), PresetKind::output, QStringLiteral("{SessionPath}/{Filename}"));
    // Both presets must be in the manager's list before the window is built, so the pictures show
    // them.
    ASSERT_TRUE(waitForPresetCount(2));
    const Platform::Updater::Bundle bundle = Platform::Updater::Bundle::main();
    Platform::Updater updater(*defaults, bundle);
    TessUpdaterDelegate delegate(bundle, *defaults);
    // The updater and the delegate are locals declared before the window, so they outlive it.
    SettingsWindow window({*presets, Keelstone::sessionTokenManager(), *defaults, updater, delegate});
    window.resize(600, 560);
    window.show();
    QStringList titles;
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        titles << window.tabs()->tabText(tab);
    }
    EXPECT_EQ(titles, (QStringList{"General", "Presets", "Advanced", "Updates"}));
    EXPECT_EQ(window.width(), 600);
    EXPECT_EQ(window.objectName(), "settings_window");

    const QDir pictures(QStringLiteral(TESSERY_SCREENSHOTS));
    // mkpath creates the folder if it is missing, so the saves below don't fail on a fresh build
    // folder.
    QDir().mkpath(pictures.path());
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        window.tabs()->setCurrentIndex(tab);
        // The store's pending work is let through before each grab, so the picture shows loaded
        // rows.
        ASSERT_TRUE(settle());
        EXPECT_TRUE(
            window.grab().save(pictures.filePath(QStringLiteral("settings-%1.png").arg(titles[tab]))));
    }
    // The Presets pane with the editor of a preset.
    window.tabs()->setCurrentIndex(1);
    auto* presetsPane = window.findChild<PresetsPreferencesView*>();
    // Selects "Portrait" through the pane. The editor loads it asynchronously, hence the wait
    // before the last picture.
    presetsPane->setSelection(portrait.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return presetsPane->editor()->showsPreset(); }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(window.grab().save(pictures.filePath(QStringLiteral("settings-Presets-editor.png"))));
}

} // namespace
