/*
 * Tests the preset menu and the save prompt. PresetMenu fills a QMenu with save, delete,
 * user-preset and built-in entries and routes each entry to one of six callbacks; which of them
 * fire depends on whether a matching pattern is given. The fixture records each call as a string,
 * so a test compares the exact sequence. PresetSavePrompt takes a name for a pattern and stores it
 * as a new preset, staying open when the store refuses. Store failures are forced through the
 * store's queue, with a temporary trigger or a dropped table.
 */
#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/settings/PresetMenu.h"
#include "app/settings/PresetSavePrompt.h"
#include "app/settings/tests/SettingsFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

// A fixed output pattern whose name "Web" shows up in recorded pattern-level calls and prefills
// the save prompt's name field.
Keelstone::MatchingPattern outputPattern() {
    Keelstone::MatchingPattern pattern;
    pattern.id = 4;
    pattern.name = QStringLiteral("Web");
    pattern.pattern = QStringLiteral("{Filename}");
    pattern.isOutput = true;
    return pattern;
}

class PresetMenus : public SettingsFixture {
protected:
    // The calls a menu made, as "callback(arguments)".
    QStringList calls;

    // Aggregate order must match PresetMenuCallbacks' members. User presets are recorded by name,
    // built-ins by identifier(), and pattern-level calls also record the pattern's name.
    PresetMenuCallbacks<OutputPatternPreset> recording() {
        return {
            [this] { calls << QStringLiteral("savePreset()"); },
            [this](OutputPatternPreset p) {
                calls << QStringLiteral("setSystemPreset(%1)").arg(identifier(p));
            },
            [this](const TokenPreset& p) { calls << QStringLiteral("setPreset(%1)").arg(p.name); },
            [this](const Keelstone::MatchingPattern& m) {
                calls << QStringLiteral("savePatternPreset(%1)").arg(m.name);
            },
            [this](const Keelstone::MatchingPattern& m, OutputPatternPreset p) {
                calls << QStringLiteral("setSystemPresetPattern(%1, %2)").arg(m.name, identifier(p));
            },
            [this](const Keelstone::MatchingPattern& m, const TokenPreset& p) {
                calls << QStringLiteral("setPresetPattern(%1, %2)").arg(m.name, p.name);
            },
        };
    }

    static QMenu* submenu(QMenu& menu, const char* name) {
        return menu.findChild<QMenu*>(QString::fromLatin1(name));
    }
    // Separators are written as "-" so the layout of the menu is compared, not only the texts of
    // its entries.
    static QStringList titles(QMenu* menu) {
        QStringList result;
        for (QAction* action : menu->actions()) {
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }
};

TEST_F(PresetMenus, EachModeCallsOnlyItsOwnCallbacks) {
    const TokenPreset user{7, QStringLiteral("Large JPEG"), PresetKind::output, QStringLiteral("{Filename}")};
    const std::vector<OutputPatternPreset> system(PatternPresetCases<OutputPatternPreset>::all.begin(),
                                                  PatternPresetCases<OutputPatternPreset>::all.end());
    const struct {
        std::optional<Keelstone::MatchingPattern> pattern;
        QStringList expected;
    } modes[] = {
        {std::nullopt, {"savePreset()", "setPreset(Large JPEG)", "setSystemPreset(recipeGroup)"}},
        {outputPattern(),
         {"savePatternPreset(Web)", "setPresetPattern(Web, Large JPEG)",
          "setSystemPresetPattern(Web, recipeGroup)"}},
    };
    // Without a pattern the menu must reach only the preset-level callbacks; with one, only the
    // pattern-level ones. Both modes must build the same items.
    for (const auto& mode : modes) {
        calls.clear();
        QMenu menu;
        // The PresetMenu is a temporary gone by the end of this statement, yet its actions are
        // triggered below. So the actions must keep working without it.
        PresetMenu<OutputPatternPreset>(*presets, mode.pattern, system, {user}, recording()).addItems(&menu);
        EXPECT_EQ(titles(&menu), (QStringList{"Save User Preset", "Delete User Preset", "-", "User Presets",
                                              "Tessery Presets"}));
        EXPECT_EQ(titles(submenu(menu, "userPresets")), QStringList{"Large JPEG"});
        EXPECT_EQ(titles(submenu(menu, "systemPresets")),
                  (QStringList{"Session Path", "Grouped by Category", "Grouped by Recipe"}));
        // Triggers Save, the only user preset and the built-in at index 1, in that order;
        // mode.expected lists the callback each must reach.
        menu.actions().front()->trigger();
        submenu(menu, "userPresets")->actions().front()->trigger();
        submenu(menu, "systemPresets")->actions().at(1)->trigger();
        EXPECT_EQ(calls, mode.expected);
    }
}

TEST_F(PresetMenus, WithoutUserPresetsOnlyTheBuiltInsAreListed) {
    QMenu menu;
    PresetMenu<CapturePatternPreset>(*presets, std::nullopt,
                                     {PatternPresetCases<CapturePatternPreset>::all.begin(),
                                      PatternPresetCases<CapturePatternPreset>::all.end()},
                                     {}, {})
        .addItems(&menu);
    // The delete submenu exists even with no user preset; only its action list is empty.
    EXPECT_TRUE(submenu(menu, "deleteUserPreset")->actions().isEmpty());
    EXPECT_TRUE(submenu(menu, "userPresets")->actions().isEmpty());
    EXPECT_EQ(titles(submenu(menu, "systemPresets")),
              (QStringList{"Single folder", "Subfolders by Shot", "Grouped by Category"}));
    // Empty callbacks are allowed.
    menu.actions().front()->trigger();
}

TEST_F(PresetMenus, DeleteRemovesThePresetAndTouchesNoPattern) {
    const TokenPreset doomed = addPreset(QStringLiteral("Doomed"), PresetKind::output);
    const TokenPreset kept = addPreset(QStringLiteral("Kept"), PresetKind::output);
    QMenu menu;
    PresetMenu<OutputPatternPreset>(*presets, outputPattern(), {}, {doomed, kept}, recording())
        .addItems(&menu);
    // The first delete entry is "Doomed", following the order of the list passed in. Removal is
    // asynchronous, hence the wait. Deleting goes to the store itself, so no recorded callback may
    // fire and "Kept" must be unchanged.
    submenu(menu, "deleteUserPreset")->actions().front()->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return !presets->preset(doomed.id).has_value(); }));
    EXPECT_EQ(presets->preset(kept.id), kept);
    EXPECT_TRUE(calls.isEmpty());

    // A failed delete is logged and the preset stays.
    Tessery::PresetStoreAccess::queue(*presets).write([](Database& db) {
        // The temporary trigger aborts every DELETE on tokenPreset, so the second delete entry,
        // "Kept", fails inside the store.
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON tokenPreset "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    // The capture is set up before the delete is triggered, so the failure message is caught.
    Platform::LogCapture log(QStringLiteral("Tessery"));
    submenu(menu, "deleteUserPreset")->actions().at(1)->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return !log.messages().isEmpty(); }));
    EXPECT_TRUE(log.messages().front().startsWith("Failed to remove preset with error: "));
    EXPECT_EQ(presets->preset(kept.id), kept);
}

class SavePrompt : public SettingsFixture {};

TEST_F(SavePrompt, SaveIsEnabledOnlyWithANameAndStoresOnePreset) {
    Keelstone::MatchingPattern pattern;
    pattern.id = 1;
    pattern.name = QString();
    pattern.pattern = QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}");
    // The pattern has no name, so the name field starts empty and shows only its placeholder.
    PresetSavePrompt prompt(*presets, pattern, PresetKind::capture);
    EXPECT_EQ(prompt.nameField()->placeholderText(), "New Preset");
    EXPECT_FALSE(prompt.saveButton()->isEnabled());
    // A single space enables Save, so the rule is non-empty text, not non-blank text.
    QTest::keyClicks(prompt.nameField(), QStringLiteral(" "));
    EXPECT_TRUE(prompt.saveButton()->isEnabled()); // a blank is a name
    prompt.nameField()->clear();
    EXPECT_FALSE(prompt.saveButton()->isEnabled());
    QTest::keyClicks(prompt.nameField(), QStringLiteral("Studio "));

    QSignalSpy accepted(&prompt, &QDialog::accepted);
    // Pressing twice before the store answers stores one preset.
    prompt.saveButton()->click();
    EXPECT_FALSE(prompt.saveButton()->isEnabled());
    prompt.save();
    ASSERT_TRUE(accepted.wait(60000));
    // Reads the table directly rather than the manager's list, so a duplicate row could not hide
    // behind it.
    const auto stored = Tessery::PresetStoreAccess::queue(*presets).read([](Database& db) {
        return Platform::Sql::fetchAll<TokenPreset>(db, QStringLiteral("SELECT * FROM tokenPreset"));
    });
    ASSERT_EQ(stored.size(), 1u);
    // The trailing space is kept: the name is stored as typed.
    EXPECT_EQ(stored[0].name, "Studio ");
    EXPECT_EQ(stored[0].kind, PresetKind::capture);
    EXPECT_EQ(stored[0].pattern, pattern.pattern);
    // The caller's pattern keeps its own name.
    EXPECT_EQ(pattern.name, "");
}

TEST_F(SavePrompt, CancelSavesNothingAndAFailedSaveKeepsThePromptOpen) {
    {
        // Prefilled from the pattern's name. The block ends before the table is dropped, so this
        // prompt is gone by then.
        PresetSavePrompt prompt(*presets, outputPattern(), PresetKind::output);
        EXPECT_EQ(prompt.nameField()->text(), "Web");
        QSignalSpy rejected(&prompt, &QDialog::rejected);
        prompt.cancelButton()->click();
        EXPECT_EQ(rejected.count(), 1);
    }
    // Dropping the table makes the next save fail inside the store.
    Tessery::PresetStoreAccess::queue(*presets).write(
        [](Database& db) { db.execute(QStringLiteral("DROP TABLE tokenPreset")); });
    PresetSavePrompt prompt(*presets, outputPattern(), PresetKind::output);
    prompt.show();
    QSignalSpy accepted(&prompt, &QDialog::accepted);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Return in the name field starts the save as the button does. After the failure, Save is
    // enabled again, the dialog is not accepted and the typed name stays.
    QTest::keyClick(prompt.nameField(), Qt::Key_Return);
    ASSERT_TRUE(
        ::Testing::waitUntil([&] { return prompt.saveButton()->isEnabled() && !log.messages().isEmpty(); }));
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(prompt.nameField()->text(), "Web");
}

} // namespace
