/*
 * Tests of the General and Advanced panes against the user defaults of SettingsFixture. They cover
 * shown defaults, toggle writes, changes made elsewhere, the test-folder field, an unreadable
 * stored value, and the preset pickers. Helpers find toggles by their defaults key and type into
 * line edits as a user would. Preset tests add presets through the fixture and wait for the store
 * to report them before building a pane. Checks read the stored keys and values back from the
 * fixture.
 */
#include "app/data/AppDefaults.h"
#include "app/settings/AdvancedPreferencesView.h"
#include "app/settings/DefaultsToggle.h"
#include "app/settings/GeneralPreferencesView.h"
#include "app/settings/PresetReferencePicker.h"
#include "app/settings/tests/SettingsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace Tessery;

namespace {

// The empty subclass gives these tests their own suite name on the shared fixture.
class PreferencesPane : public SettingsFixture {};

DefaultsToggle* toggle(QWidget& pane, const QString& key) {
    // Each toggle is looked up by object name, so each DefaultsToggle must carry its defaults key
    // as its object name.
    return pane.findChild<DefaultsToggle*>(key);
}

// Types `text` over what the field shows, as the user does, and presses Return.
void commitText(QLineEdit* field, const QString& text) {
    // Selecting everything first makes the typed text replace the field's contents.
    field->selectAll();
    if (text.isEmpty()) {
        // keyClicks with empty text sends no keys, so Delete is used to clear the selection.
        QTest::keyClick(field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(field, text);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

TEST_F(PreferencesPane, EmptyDefaultsShowTheDeclaredDefaultsAndWriteNothing) {
    GeneralPreferencesView general(*presets, *defaults);
    AdvancedPreferencesView advanced(*defaults);
    EXPECT_EQ(general.capturePicker()->currentText(), "Subfolders by Shot");
    EXPECT_EQ(general.outputPicker()->currentText(), "None");
    EXPECT_EQ(general.testFolderField()->text(), "");
    const std::vector<std::pair<QString, bool>> shown{
        {DefaultsKey::showShotStatusText, false},
        {DefaultsKey::showOutputPaths, false},
        {DefaultsKey::guidedImport, true},
        {DefaultsKey::autoMetadataImport, true},
    };
    for (const auto& [key, checked] : shown) {
        ASSERT_NE(toggle(general, key), nullptr) << key.toStdString();
        EXPECT_EQ(toggle(general, key)->checkBox()->isChecked(), checked) << key.toStdString();
    }
    EXPECT_FALSE(advanced.regexPreviewToggle()->checkBox()->isChecked());
    EXPECT_TRUE(advanced.liveFoldersToggle()->checkBox()->isChecked());
    // Building both panes over empty defaults must store nothing. The values shown come only from
    // declared defaults.
    EXPECT_TRUE(storedKeys().isEmpty());
}

TEST_F(PreferencesPane, EachToggleStoresItsKeyAtOnce) {
    GeneralPreferencesView general(*presets, *defaults);
    AdvancedPreferencesView advanced(*defaults);
    const std::vector<std::pair<QWidget*, QString>> toggles{
        {&general, DefaultsKey::showShotStatusText}, {&general, DefaultsKey::showOutputPaths},
        {&general, DefaultsKey::guidedImport},       {&general, DefaultsKey::autoMetadataImport},
        {&advanced, DefaultsKey::regexPreviewMode},  {&advanced, DefaultsKey::enableLiveFolders},
    };
    for (const auto& [pane, key] : toggles) {
        QCheckBox* box = toggle(*pane, key)->checkBox();
        const bool before = box->isChecked();
        // Each click must write at once. The second click brings back the first state, which also
        // leaves these defaults as they were for the next key in the loop.
        box->click();
        EXPECT_EQ(storedValue(key).toBool(), !before) << key.toStdString();
        box->click();
        EXPECT_EQ(storedValue(key).toBool(), before) << key.toStdString();
    }
}

TEST_F(PreferencesPane, RegisteredValuesAndChangesMadeElsewhereShowAtOnce) {
    // The value is registered before the pane is built, so the pane shows the registered value,
    // not the declared one.
    defaults->registerDefaults({{DefaultsKey::enableLiveFolders, false}});
    AdvancedPreferencesView advanced(*defaults);
    EXPECT_FALSE(advanced.liveFoldersToggle()->checkBox()->isChecked());
    // The information window's "Show Details" writes the same key as the guided import.
    GeneralPreferencesView general(*presets, *defaults);
    defaults->setValue(DefaultsKey::guidedImport, false);
    EXPECT_FALSE(toggle(general, DefaultsKey::guidedImport)->checkBox()->isChecked());
    defaults->setValue(DefaultsKey::regexPreviewMode, true);
    EXPECT_TRUE(advanced.regexPreviewToggle()->checkBox()->isChecked());
}

TEST_F(PreferencesPane, TestFolderNameCommitsAsTypedAndEmptyRemovesTheKey) {
    GeneralPreferencesView general(*presets, *defaults);
    QLineEdit* field = general.testFolderField();
    commitText(field, QStringLiteral("Test Shots"));
    EXPECT_EQ(storedValue(DefaultsKey::testFolderName).toString(), "Test Shots");
    commitText(field, QStringLiteral("   "));
    // Spaces are stored as typed, not trimmed away.
    EXPECT_EQ(storedValue(DefaultsKey::testFolderName).toString(), "   ");
    commitText(field, QString());
    EXPECT_FALSE(storedKeys().contains(DefaultsKey::testFolderName));
}

// The focus passing through the field writes nothing back: the field holds at most
// 32,767 characters of a longer stored name, and Return with nothing typed leaves it too.
TEST_F(PreferencesPane, TestFolderNameIsWrittenBackOnlyWhenTheUserChangedIt) {
    // A million characters is more than the field's 32,767-character maximum, so the field shows
    // only a shortened copy.
    const QString stored(1'000'000, u't');
    defaults->setValue(DefaultsKey::testFolderName, stored);
    GeneralPreferencesView general(*presets, *defaults);
    // The pane is shown and made active so the field can really take and lose focus.
    general.show();
    QApplication::setActiveWindow(&general);
    QLineEdit* field = general.testFolderField();
    field->setFocus();
    ASSERT_TRUE(::Testing::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(::Testing::waitUntil([&] { return !field->hasFocus(); }));
    // The stored length is still 1,000,000, so neither Return nor losing focus wrote the shortened
    // field text.
    EXPECT_EQ(storedValue(DefaultsKey::testFolderName).toString().size(), stored.size());

    field->setFocus();
    ASSERT_TRUE(::Testing::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Tab);
    // Trace: the field holds 32,767 characters and Backspace leaves 32,766, so the stored value
    // becomes the first maxLength − 1 characters.
    EXPECT_EQ(storedValue(DefaultsKey::testFolderName).toString(), stored.left(field->maxLength() - 1));
}

// A stored value the settings file cannot give back ("@Invalid()") is no value: the
// switch shows the default new documents get, and shows no other.
TEST_F(PreferencesPane, AnUnreadableStoredSwitchShowsWhatNewDocumentsGet) {
    const QString path = folder.filePath(QStringLiteral("unreadable.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written by hand so that a settings file, not the fixture, holds the unreadable
    // entry.
    file.write(QStringLiteral("[General]\n%1=@Invalid()\n").arg(DefaultsKey::autoMetadataImport).toUtf8());
    file.close();
    Platform::UserDefaults unreadable(path);
    // Only after registering the app defaults does the missing value fall back to what new
    // documents get.
    registerAppDefaults(unreadable);
    GeneralPreferencesView general(*presets, unreadable);
    // What a new document's seeding reads.
    const bool newDocuments = unreadable.boolValue(DefaultsKey::autoMetadataImport);
    EXPECT_TRUE(newDocuments);
    EXPECT_EQ(toggle(general, DefaultsKey::autoMetadataImport)->checkBox()->isChecked(), newDocuments);
}

TEST_F(PreferencesPane, PickersStoreReferencesAndNoneRemovesTheOutputKey) {
    const TokenPreset web = addPreset(QStringLiteral("Web"), PresetKind::output);
    const TokenPreset studio = addPreset(QStringLiteral("Studio"), PresetKind::capture);
    ASSERT_TRUE(waitForPresetCount(2));
    GeneralPreferencesView general(*presets, *defaults);
    PresetReferencePicker* output = general.outputPicker();
    PresetReferencePicker* capture = general.capturePicker();

    QStringList outputTitles;
    for (int row = 0; row < output->count(); ++row) {
        outputTitles << output->itemText(row);
    }
    // Empty titles are dividers. Built-ins come first, then user presets of that kind only, so the
    // capture preset "Studio" is not listed here.
    EXPECT_EQ(outputTitles, (QStringList{"None", "", "Session Path", "Grouped by Category",
                                         "Grouped by Recipe", "", "Web"}));
    EXPECT_EQ(capture->count(), 5); // three built-ins, a divider, "Studio"

    const struct {
        PresetReferencePicker* picker;
        QString title;
        QString key;
        QVariant stored;
    } choices[] = {
        {output, "Web", DefaultsKey::outputPattern, QStringLiteral("userDefined %1").arg(*web.id)},
        {output, "Grouped by Recipe", DefaultsKey::outputPattern,
         QStringLiteral("systemOutput recipeFolder")},
        {output, "None", DefaultsKey::outputPattern, QVariant()},
        {capture, "Studio", DefaultsKey::capturePattern, QStringLiteral("userDefined %1").arg(*studio.id)},
        {capture, "Single folder", DefaultsKey::capturePattern, QStringLiteral("systemCapture singleFolder")},
    };
    for (const auto& choice : choices) {
        const int row = choice.picker->findText(choice.title);
        ASSERT_GE(row, 0) << choice.title.toStdString() << " in "
                          << choice.picker->objectName().toStdString();
        // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
        choice.picker->setCurrentIndex(row);
        emit choice.picker->activated(row);
        // A user preset is stored as "userDefined" with its row id, and a built-in as its system
        // form. "None" on the output picker stores no value at all.
        EXPECT_EQ(storedValue(choice.key), choice.stored) << choice.title.toStdString();
        EXPECT_EQ(choice.picker->currentText(), choice.title);
    }
}

TEST_F(PreferencesPane, PickersFollowTheStoreAndKeepStaleReferences) {
    const TokenPreset web = addPreset(QStringLiteral("Web"), PresetKind::output);
    ASSERT_TRUE(waitForPresetCount(1));
    const QString reference = QStringLiteral("userDefined %1").arg(*web.id);
    defaults->setValue(DefaultsKey::outputPattern, reference);
    // Text that reads as no preset reference is written to check the picker's fallback.
    defaults->setValue(DefaultsKey::capturePattern, QStringLiteral("not a reference"));
    GeneralPreferencesView general(*presets, *defaults);
    EXPECT_EQ(general.outputPicker()->currentText(), "Web");
    // Text that reads as no reference shows the declared default.
    EXPECT_EQ(general.capturePicker()->currentText(), "Subfolders by Shot");

    // A new name changes the title; the stored row id stays.
    TokenPreset renamed = web;
    renamed.name = QStringLiteral("Web Large");
    // Only the name differs, so the pane must follow the store's change without any new reference
    // being written.
    presets->savePreset(renamed);
    ASSERT_TRUE(::Testing::waitUntil([&] { return general.outputPicker()->currentText() == "Web Large"; }));
    EXPECT_EQ(storedValue(DefaultsKey::outputPattern).toString(), reference);

    // A removed preset leaves no selection and its reference stored.
    presets->removePresets(web.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return general.outputPicker()->findText("Web Large") < 0; }));
    // The picker shows no row, while the stored reference still names the removed id.
    EXPECT_EQ(general.outputPicker()->currentIndex(), -1);
    EXPECT_EQ(storedValue(DefaultsKey::outputPattern).toString(), reference);
    EXPECT_EQ(general.outputPicker()->count(), 6); // "None", divider, three built-ins, divider
}

} // namespace
