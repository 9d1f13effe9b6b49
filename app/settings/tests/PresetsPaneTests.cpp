/*
 * Tests the Presets pane. Its tree model has one section per preset kind, with a placeholder row
 * while a kind is empty. Add, duplicate, rename and remove go through the asynchronous preset
 * store, and the pane's selection drives the editor and the remove button. runAction waits for the
 * pane's operationFinished signal; rows are polled because store results reach the main thread
 * later. Store failures are forced with temporary triggers, and alerts are caught by a dialog
 * override.
 */
#include "app/data/tests/PresetStoreAccess.h"
#include "app/settings/PresetEditView.h"
#include "app/settings/PresetListModel.h"
#include "app/settings/PresetsPreferencesView.h"
#include "app/settings/tests/SettingsFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/ModelTesting.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/SidebarButton.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

class PresetsPane : public SettingsFixture {
protected:
    // The pane is a member built after SettingsFixture's constructor, so the store and defaults it
    // is given already exist.
    PresetsPane()
        : pane(*presets, Keelstone::sessionTokenManager(), *defaults) {}

    // Display texts of every row under a kind's section, placeholder rows included.
    QStringList rows(PresetKind kind) const {
        QStringList texts;
        const QModelIndex section = pane.model()->sectionIndex(kind);
        for (int row = 0; row < pane.model()->rowCount(section); ++row) {
            texts << pane.model()->index(row, 0, section).data().toString();
        }
        return texts;
    }
    bool waitForRows(PresetKind kind, const QStringList& expected) {
        return ::Testing::waitUntil([&] { return rows(kind) == expected; });
    }
    // Runs an action and waits for its store operation to answer.
    template <typename Action>
    void runAction(Action action) {
        // The spy exists before the action runs, so an answer emitted during action() still
        // counts; 60 s leaves room for a slow store.
        QSignalSpy finished(&pane, &PresetsPreferencesView::operationFinished);
        action();
        ASSERT_TRUE(finished.wait(60000));
    }
    QStringList menuEntries(const QModelIndex& index) {
        // Taken into a unique_ptr, so the menu is deleted when this helper returns.
        std::unique_ptr<QMenu> menu(pane.makeContextMenu(index));
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return entries;
    }
    // The first action whose text matches exactly, or nullptr.
    QAction* menuAction(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    std::optional<std::int64_t> idOf(const QString& name) {
        // Looks the ID up in the table by name; used where the pane picked the name itself.
        return Tessery::PresetStoreAccess::queue(*presets).read([&](Database& db) {
            return std::optional<std::int64_t>(db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT id FROM tokenPreset WHERE name = ?"), {name}));
        });
    }
    bool listShowsSelection(std::optional<std::int64_t> presetID) {
        const QModelIndexList selected = pane.list()->selectionModel()->selectedIndexes();
        // With an ID, exactly one index may be selected and it must map to that ID; with none,
        // nothing may be selected.
        return presetID ? selected.size() == 1 && PresetListModel::presetID(selected.first()) == presetID
                        : selected.isEmpty();
    }

    // Its list model is under Qt's model tester.
    ::Testing::WithCheckedModels<PresetsPreferencesView> pane;
};

TEST_F(PresetsPane, EmptyStoreShowsPlaceholdersAndNothingSelected) {
    // Placeholder rows can't be selected, so no row without a preset can be picked. The context
    // menu for no index matches the one for a placeholder: the two new entries and a separator.
    ASSERT_TRUE(waitForRows(PresetKind::capture, {"No Capture Presets"}));
    EXPECT_EQ(rows(PresetKind::output), QStringList{"No Output Presets"});
    const QModelIndex placeholder =
        pane.model()->index(0, 0, pane.model()->sectionIndex(PresetKind::capture));
    EXPECT_FALSE(pane.model()->flags(placeholder) & Qt::ItemIsSelectable);
    EXPECT_EQ(pane.model()->sectionIndex(PresetKind::capture).data().toString(), "Capture Presets");
    EXPECT_EQ(pane.model()->sectionIndex(PresetKind::output).data().toString(), "Output Presets");
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_FALSE(pane.editor()->showsPreset());
    EXPECT_EQ(menuEntries({}), (QStringList{"New Capture Preset", "New Output Preset", "-"}));
    EXPECT_EQ(menuEntries(placeholder), (QStringList{"New Capture Preset", "New Output Preset", "-"}));
    EXPECT_EQ(pane.addButton()->menu()->actions().size(), 2);
}

// Numbering runs across kinds. The first output preset is "New Preset 3" although its section was
// empty, and the next capture preset skips to 4.
TEST_F(PresetsPane, NewPresetsAreNumberedAcrossKindsAndSelected) {
    const std::vector<std::pair<PresetKind, QString>> created{
        {PresetKind::capture, "New Preset"},
        {PresetKind::capture, "New Preset 2"},
        {PresetKind::output, "New Preset 3"},
        {PresetKind::capture, "New Preset 4"},
    };
    for (const auto& [kind, name] : created) {
        runAction([&, kind = kind] { pane.createPreset(kind); });
        // The pane already selects the new preset by the time the store answers, but the list and
        // the editor catch up later, hence the separate waits.
        EXPECT_EQ(pane.selection(), idOf(name)) << name.toStdString();
        ASSERT_TRUE(::Testing::waitUntil([&] { return listShowsSelection(pane.selection()); }));
        ASSERT_TRUE(::Testing::waitUntil([&] { return pane.editor()->showsPreset(); }));
        EXPECT_EQ(pane.editor()->preset()->name, name);
    }
    // Rows sort by name within their section.
    EXPECT_TRUE(waitForRows(PresetKind::capture, {"New Preset", "New Preset 2", "New Preset 4"}));
    EXPECT_EQ(rows(PresetKind::output), QStringList{"New Preset 3"});
    EXPECT_TRUE(pane.removeButton()->isEnabled());
}

TEST_F(PresetsPane, DuplicateKeepsTheSelectionAndRemoveClearsIt) {
    addPreset(QStringLiteral("Portrait"), PresetKind::output, QStringLiteral("{Filename}"));
    const TokenPreset other = addPreset(QStringLiteral("Studio"), PresetKind::capture);
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Portrait"}));
    // Another preset is selected first, to show that Duplicate does not move the selection to the
    // copy.
    pane.setSelection(other.id);
    const QModelIndex portrait = pane.model()->indexOf(idOf(QStringLiteral("Portrait")));
    for (int copy = 0; copy < 2; ++copy) {
        std::unique_ptr<QMenu> menu(pane.makeContextMenu(portrait));
        // A preset row's menu has five entries, "Duplicate" and "Remove" among them.
        EXPECT_EQ(menu->actions().size(), 5);
        // Each copy takes the next free number, "Portrait 2" then "Portrait 3", and keeps the
        // original's pattern.
        runAction([&] { menuAction(*menu, QStringLiteral("Duplicate"))->trigger(); });
    }
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Portrait", "Portrait 2", "Portrait 3"}));
    EXPECT_EQ(pane.selection(), other.id);
    EXPECT_EQ(presets->preset(idOf(QStringLiteral("Portrait 3")))->pattern, "{Filename}");

    // Removing another preset through the menu clears the selection too.
    std::unique_ptr<QMenu> menu(
        pane.makeContextMenu(pane.model()->indexOf(idOf(QStringLiteral("Portrait 2")))));
    runAction([&] { menuAction(*menu, QStringLiteral("Remove"))->trigger(); });
    EXPECT_FALSE(pane.selection().has_value());
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_TRUE(waitForRows(PresetKind::output, {"Portrait", "Portrait 3"}));
    // Only the selection was cleared: "Studio" itself is untouched.
    EXPECT_EQ(rows(PresetKind::capture), QStringList{"Studio"});
}

TEST_F(PresetsPane, MinusRemovesOnlyTheSelectedPreset) {
    const TokenPreset kept = addPreset(QStringLiteral("Kept"), PresetKind::capture);
    const TokenPreset gone = addPreset(QStringLiteral("Gone"), PresetKind::capture);
    ASSERT_TRUE(waitForRows(PresetKind::capture, {"Gone", "Kept"}));
    // The user picks the row in the list.
    pane.list()->selectionModel()->setCurrentIndex(pane.model()->indexOf(gone.id),
                                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(pane.selection(), gone.id);
    // The minus button removes "Gone", the preset just picked in the list, and clears the
    // selection.
    runAction([&] { pane.removeButton()->click(); });
    EXPECT_TRUE(waitForRows(PresetKind::capture, {"Kept"}));
    EXPECT_FALSE(pane.selection().has_value());
    EXPECT_EQ(presets->preset(kept.id), kept);

    // With nothing selected, a further removal only logs under this category; no preset is
    // removed.
    Platform::LogCapture log(QStringLiteral("photo.vantmere.Tessery-2"));
    pane.removeSelectedPreset();
    EXPECT_EQ(log.messages(), QStringList{"Can't remove nil preset"});
}

// A row the user picks in the turn right after a delivery changed the list stays picked:
// what the list did within the change was not the user's choice, the pick after it is.
TEST_F(PresetsPane, ARowPickedRightAfterADeliveryStaysPicked) {
    addPreset(QStringLiteral("Kept"), PresetKind::capture);
    ASSERT_TRUE(waitForRows(PresetKind::capture, {"Kept"}));
    // Lets the delivery of "Kept" and all posted events finish, so the change watched below is the
    // one for "Gone".
    ASSERT_TRUE(settle());
    ASSERT_TRUE(::Testing::runPosted());
    // The pick waits in the event loop from the moment the delivery of the new preset
    // begins, so it is the first thing the loop handles once the delivery is applied.
    std::optional<std::int64_t> goneID;
    bool picked = false;
    QObject context;
    // Single-shot, so only the next insertion posts the pick. The queued call runs after the model
    // change returns, and it is dropped if context is destroyed first.
    QObject::connect(
        pane.model(), &QAbstractItemModel::rowsAboutToBeInserted, &context,
        [&] {
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    // goneID is captured by reference, so the pick reads the ID assigned from
                    // addPreset's result.
                    pane.list()->selectionModel()->setCurrentIndex(pane.model()->indexOf(goneID),
                                                                   QItemSelectionModel::ClearAndSelect);
                    picked = true;
                },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    goneID = addPreset(QStringLiteral("Gone"), PresetKind::capture).id;
    ASSERT_TRUE(::Testing::waitUntil([&] { return picked; }));
    ASSERT_TRUE(waitForRows(PresetKind::capture, {"Gone", "Kept"}));
    // After everything settles, the user's pick must still hold, in the pane and in the list.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(::Testing::runPosted());
    EXPECT_EQ(pane.selection(), goneID);
    EXPECT_TRUE(listShowsSelection(goneID));
    EXPECT_TRUE(pane.removeButton()->isEnabled());
}

// Clicks in the list as the user does: Ctrl+click on the selected preset selects
// nothing, so the editor empties and "−" has nothing to remove; a click on a section's
// header changes nothing.
TEST_F(PresetsPane, CtrlClickOnTheSelectedPresetSelectsNothing) {
    const TokenPreset first = addPreset(QStringLiteral("First"), PresetKind::capture);
    addPreset(QStringLiteral("Second"), PresetKind::capture);
    ASSERT_TRUE(waitForRows(PresetKind::capture, {"First", "Second"}));
    // The pane must be sized and shown so visualRect gives real positions to click at.
    pane.resize(700, 450);
    pane.show();
    QTreeView* list = pane.list();
    const auto click = [&](const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
    };
    click(pane.model()->indexOf(first.id));
    ASSERT_EQ(pane.selection(), first.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return pane.editor()->showsPreset(); }));
    EXPECT_TRUE(pane.removeButton()->isEnabled());

    // A click on a section header row must leave the selection as it was.
    click(pane.model()->sectionIndex(PresetKind::output));
    EXPECT_EQ(pane.selection(), first.id);
    EXPECT_TRUE(listShowsSelection(first.id));

    // Ctrl+click on the selected row deselects it, which clears the pane's selection as well.
    click(pane.model()->indexOf(first.id), Qt::ControlModifier);
    EXPECT_FALSE(pane.selection().has_value());
    EXPECT_TRUE(listShowsSelection(std::nullopt));
    EXPECT_FALSE(pane.editor()->showsPreset());
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    // The button is disabled, so the click does nothing and both presets remain.
    pane.removeButton()->click();
    ASSERT_TRUE(waitForPresetCount(2));
}

TEST_F(PresetsPane, APresetRemovedElsewhereLeavesTheEditorEmpty) {
    const TokenPreset preset = addPreset(QStringLiteral("Web"), PresetKind::output);
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Web"}));
    pane.setSelection(preset.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return pane.editor()->showsPreset(); }));
    // The removal goes through the manager, not the pane. The editor empties and the section shows
    // its placeholder, yet pane.selection() still holds the old ID while the list shows nothing
    // selected.
    presets->removePresets(preset.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return !pane.editor()->showsPreset(); }));
    EXPECT_TRUE(waitForRows(PresetKind::output, {"No Output Presets"}));
    EXPECT_EQ(pane.selection(), preset.id);
    EXPECT_TRUE(listShowsSelection(std::nullopt));
}

TEST_F(PresetsPane, RenamingStoresTheNameAndKeepsTheRow) {
    const TokenPreset preset =
        addPreset(QStringLiteral("Web"), PresetKind::output, QStringLiteral("{Filename}"));
    addPreset(QStringLiteral("Zed"), PresetKind::output);
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Web", "Zed"}));
    pane.setSelection(preset.id);
    // Renaming through setData moves the row after "Zed", since rows sort by name, and the row
    // stays selected.
    runAction([&] { pane.model()->setData(pane.model()->indexOf(preset.id), QStringLiteral("Zoom")); });
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Zed", "Zoom"}));
    EXPECT_TRUE(listShowsSelection(preset.id));
    EXPECT_EQ(presets->preset(preset.id)->pattern, "{Filename}");

    // A failed write is reported through the alert seam.
    std::vector<QString> alerts;
    // For its scope, the override replaces alert dialogs with a call that records each
    // description.
    TessUI::Dialogs::ScopedDialogOverride answer(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts.push_back(alert.description);
        }});
    Tessery::PresetStoreAccess::queue(*presets).write([](Database& db) {
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tokenPreset "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    // The UPDATE trigger refuses the rename, so one alert is recorded and the stored name stays
    // "Zoom".
    runAction([&] { pane.model()->setData(pane.model()->indexOf(preset.id), QStringLiteral("Other")); });
    EXPECT_EQ(alerts, std::vector<QString>{"The record could not be saved, please try again."});
    EXPECT_EQ(presets->preset(preset.id)->name, "Zoom");
}

// A name typed into the list is stored; the pane keeps no undo history, which every
// committed rename logs as a text field without one does (a refused one registers none).
TEST_F(PresetsPane, ARenameTypedInTheListLogsThatItCannotBeUndone) {
    const TokenPreset preset = addPreset(QStringLiteral("Web"), PresetKind::output);
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Web"}));
    pane.resize(600, 400);
    pane.show();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Keeps only messages logged under the DBTextField category.
    const auto undoLines = [&] {
        QStringList lines;
        for (const Platform::LogEntry& entry : log.entries()) {
            if (entry.category == QStringLiteral("DBTextField")) {
                lines << entry.message;
            }
        }
        return lines;
    };
    const auto type = [&](const QString& name) {
        // Opens the list's inline editor on the preset's row and finds its line edit by object
        // name.
        pane.list()->edit(pane.model()->indexOf(preset.id));
        auto* editor = pane.list()->findChild<QLineEdit*>(QStringLiteral("presetNameEditor"));
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        // Return commits the typed name to the model.
        QTest::keyClick(editor, Qt::Key_Return);
    };
    runAction([&] { type(QStringLiteral("Zoom")); });
    ASSERT_TRUE(waitForRows(PresetKind::output, {"Zoom"}));
    EXPECT_EQ(undoLines(),
              QStringList{QStringLiteral(
                  "Undo requested but undoManager is nil. Ignoring from '<private>' to '<private>'")});

    // Swallows the alert of the refused rename so no dialog blocks the test.
    TessUI::Dialogs::ScopedDialogOverride answer(
        {.showAlert = [](QWidget*, const TessUI::Dialogs::Alert&) {}});
    Tessery::PresetStoreAccess::queue(*presets).write([](Database& db) {
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tokenPreset "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    runAction([&] { type(QStringLiteral("Other")); });
    // Still one line: the refused rename logged none.
    EXPECT_EQ(undoLines().size(), 1);
}

} // namespace
