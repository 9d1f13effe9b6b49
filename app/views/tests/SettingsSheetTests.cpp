/*
 * Tests the document's settings views against a real worker through SettingsSheetFixture. It
 * covers the SessionSettings form, the PathControl folder chooser, the MatchingPatternsView token
 * editor, the DocumentSettingsView sidebar and its add, duplicate, delete, rename, close and
 * preset actions, and the StatsView charts. The views get their data as deliveries from the
 * worker, so each test first waits with waitUntil for the view to report loaded or to show the
 * expected rows. Only then does it act, and it reads the stored result back with SQL. Dialogs are
 * replaced with ScopedDialogOverride for one scope, and errors are collected with LogCapture
 * through errorLines.
 */
#include "app/data/AppDefaults.h"
#include "app/data/presets/AvailableTokens.h"
#include "app/data/presets/CapturePatternPreset.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/views/inspector/StatsView.h"
#include "app/views/settings/DocumentSettingsView.h"
#include "app/views/settings/MatchingPatternsView.h"
#include "app/views/settings/PathControl.h"
#include "app/views/settings/SessionSettings.h"
#include "app/views/setup/SessionWizard.h"
#include "app/views/tests/SettingsSheetFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/PoolToken.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/SidebarButtons.h"
#include "ui_kit/ui_extensions/TextHelpers.h"
#include "ui_kit/ui_extensions/tests/TextInk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Tessery;
using ViewTesting::SettingsSheetFixture;

namespace {

using ::Testing::waitUntil;

// The error lines `log` has caught, each as "<category>: <message>".
QStringList errorLines(const Platform::LogCapture& log) {
    // Entries below the error level are left out, so warnings never fail the exact-text checks.
    QStringList lines;
    for (const Platform::LogEntry& entry : log.entries()) {
        if (entry.level == Platform::LogLevel::Error) {
            lines << entry.category + QStringLiteral(": ") + entry.message;
        }
    }
    return lines;
}

class SettingsSheet : public ::testing::Test {
protected:
    QString storedPattern(std::int64_t id) {
        return fixture.text(QStringLiteral("SELECT pattern FROM matchingPattern WHERE id = ?"), {id});
    }
    QStringList outputNames() {
        return fixture.worker->dbQueue().read([](Platform::Sql::Database& db) {
            QStringList names;
            for (const auto& n : db.fetchValues<QString>(
                     QStringLiteral("SELECT name FROM matchingPattern WHERE isOutput = 1 ORDER BY id"))) {
                names << n;
            }
            return names;
        });
    }

    SettingsSheetFixture fixture;
};

TEST_F(SettingsSheet, TestFolderKeystrokesEachWriteAndAnEmptyFieldStoresNull) {
    SessionSettings form(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return form.loaded(); }));
    const QString select = QStringLiteral("SELECT testFolderName FROM documentSettings");
    QStringList stored;
    form.testFolderField()->setFocus();
    // The stored value is read after every keystroke, so the list shows each prefix arriving
    // separately, not only the final text.
    for (const QChar c : QStringLiteral("Tests")) {
        QTest::keyClick(form.testFolderField(), c.toLatin1());
        stored << fixture.text(select);
    }
    EXPECT_EQ(stored, (QStringList{"T", "Te", "Tes", "Test", "Tests"}));
    form.testFolderField()->selectAll();
    // Clearing the field stores NULL, not an empty string.
    QTest::keyClick(form.testFolderField(), Qt::Key_Backspace);
    EXPECT_EQ(fixture.text(select), QStringLiteral("<null>"));
    // Two spaces are stored as typed: text of only whitespace is not treated as empty.
    QTest::keyClicks(form.testFolderField(), QStringLiteral("  "));
    EXPECT_EQ(fixture.text(select), QStringLiteral("  "));
}

TEST_F(SettingsSheet, MetadataSwitchWritesAtOnce) {
    SessionSettings form(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return form.loaded(); }));
    // The switch starts on, so one click must store 0 straight away, with no waiting.
    EXPECT_TRUE(form.autoMetadataSwitch()->isChecked());
    form.autoMetadataSwitch()->click();
    EXPECT_EQ(fixture.integer(QStringLiteral("SELECT autoMetadataImport FROM documentSettings")), 0);
}

TEST_F(SettingsSheet, ChoosingACaptureFolderStoresItsBookmarkAndRebuildsTheShotFolderCache) {
    // A shot named "Look 1" and a folder of the same name inside the capture folder, so the
    // rebuilt cache should hold one row that exists on disk.
    fixture.run(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Look 1', 0)"));
    QTemporaryDir capture;
    QDir(capture.path()).mkpath(QStringLiteral("Look 1"));
    SessionSettings form(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return form.loaded(); }));

    // The folder request returns the temporary folder at once, without showing a dialog.
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.chooseFolder = [&](QWidget*, const TessUI::Dialogs::FileRequest&) -> std::optional<QString> {
            return capture.path();
        }});
    QComboBox* popUp = form.captureFolderControl()->popUp();
    const int choose = popUp->findText(PathControl::chooseTitle());
    ASSERT_GE(choose, 0);
    // Emitting activated for the choose item does what the user's pick would do.
    popUp->activated(choose);

    // The bookmark is read without waiting, so it must be stored by the time the choice returns.
    // Only the cache is awaited.
    EXPECT_EQ(
        fixture.integer(QStringLiteral("SELECT captureFolderBookmark IS NOT NULL FROM documentSettings")), 1);
    // The cache is rebuilt by a worker task, off the main thread.
    ASSERT_TRUE(
        waitUntil([&] { return fixture.integer(QStringLiteral("SELECT count(*) FROM shotURL")) == 1; }));
    EXPECT_EQ(fixture.integer(QStringLiteral("SELECT pathExists FROM shotURL")), 1);
    EXPECT_EQ(form.captureFolderControl()->url(), QUrl::fromLocalFile(capture.path()));
    // An output folder only stores its bookmark.
    form.setFolder(&Keelstone::DocumentSettings::outputFolder, QUrl::fromLocalFile(capture.path()));
    EXPECT_EQ(
        fixture.integer(QStringLiteral("SELECT outputFolderBookmark IS NOT NULL FROM documentSettings")), 1);
}

// A shot-folder cache that cannot be rebuilt after a new capture folder is stored fails
// the setting of the capture folder, and is logged so; the folder stays stored.
TEST_F(SettingsSheet, AFailedCacheRebuildIsLoggedAsAFailureToSetTheCaptureFolder) {
    // A shot is needed so the rebuild has a row to insert, which the CHECK (0) constraint then
    // refuses.
    fixture.run(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Look 1', 0)"));
    // A trigger on a temporary table runs no more than a stored one: the cache refuses
    // its rows by a constraint instead.
    fixture.run(
        QStringLiteral("DROP TABLE shotURL; CREATE TEMP TABLE shotURL (shotlistID INTEGER NOT NULL UNIQUE "
                       "ON CONFLICT REPLACE, path TEXT NOT NULL CONSTRAINT refused CHECK (0), pathExists "
                       "BOOLEAN NOT NULL DEFAULT 0)"));
    QTemporaryDir capture;
    SessionSettings form(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return form.loaded(); }));
    // Capture starts after the form has loaded, so only errors caused by the folder choice are
    // seen.
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const auto errors = [&] { return errorLines(log); };

    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.chooseFolder = [&](QWidget*, const TessUI::Dialogs::FileRequest&) -> std::optional<QString> {
            return capture.path();
        }});
    QComboBox* popUp = form.captureFolderControl()->popUp();
    popUp->activated(popUp->findText(PathControl::chooseTitle()));

    ASSERT_TRUE(waitUntil([&] { return !errors().isEmpty(); }));
    EXPECT_EQ(errors().join(u'\n').toStdString(), "SessionSettings: Failed to set Capture Folder: <private>");
    // The failed rebuild does not undo the stored bookmark.
    EXPECT_EQ(
        fixture.integer(QStringLiteral("SELECT captureFolderBookmark IS NOT NULL FROM documentSettings")), 1);
}

// The "Test Folder Name:" label sits on the baseline of its field's text, not lower
// beside field and caption, in the settings sheet and in the guided set-up.
TEST_F(SettingsSheet, TheTestFolderLabelSitsOnItsFieldsBaseline) {
    DocumentSettingsView sheet(fixture.context());
    SessionWizard wizard(fixture.context(), std::nullopt);
    // Both the sheet and the wizard embed a SessionSettings form, and each is checked in turn.
    for (QWidget* window : std::initializer_list<QWidget*>{&sheet, &wizard}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->resize(900, 700);
        window->show();
        auto* form = window->findChild<SessionSettings*>();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(waitUntil([&] { return form->loaded(); }));
        auto* label = form->findChild<QLabel*>(QStringLiteral("test_folder_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Test Folder Name:"));
        // Text without descenders: the lowest ink is the baseline.
        form->testFolderField()->setText(QStringLiteral("Tests"));
        form->testFolderField()->clearFocus();
        const std::optional<int> labelLine = Testing::inkBaseline(*window, *label);
        const std::optional<int> fieldLine = Testing::inkBaseline(*window, *form->testFolderField(), 4);
        ASSERT_TRUE(labelLine && fieldLine);
        // The two baselines may differ by at most one pixel.
        EXPECT_LE(std::abs(*labelLine - *fieldLine), 1) << *labelLine << " " << *fieldLine;
    }
}

TEST(PathControlTest, TheFolderDialogStartsWhereTheControlWasMade) {
    QTemporaryDir bound;
    QTemporaryDir fallback;
    struct Case {
        std::optional<QUrl> url;
        std::optional<QUrl> defaultURL;
        QString expected;
    };
    // The stored url wins over the default. Without a url the default is used, and with neither
    // the dialog gets an empty directory.
    const Case cases[] = {
        {std::nullopt, QUrl::fromLocalFile(fallback.path()), fallback.path()},
        {QUrl::fromLocalFile(bound.path()), QUrl::fromLocalFile(fallback.path()), bound.path()},
        {std::nullopt, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        PathControl control(c.url, c.defaultURL);
        QString asked = QStringLiteral("<not asked>");
        TessUI::Dialogs::ScopedDialogOverride dialogs(
            {.chooseFolder = [&](QWidget*,
                                 const TessUI::Dialogs::FileRequest& request) -> std::optional<QString> {
                asked = request.directory;
                // The chooser answers with no folder, as a cancel does, so the control's url must
                // stay as it was made.
                return std::nullopt;
            }});
        control.popUp()->activated(control.popUp()->findText(PathControl::chooseTitle()));
        EXPECT_EQ(asked, c.expected);
        EXPECT_EQ(control.url(), c.url);
    }
}

// The form's path controls are made before the settings arrive; their dialogs still
// start in the stored folders, shown in the controls, and stay there after a choice.
TEST_F(SettingsSheet, ChooseStartsInTheStoredFolderTheControlShows) {
    QTemporaryDir capture;
    QTemporaryDir output;
    QTemporaryDir documentFolder;
    QTemporaryDir elsewhere;
    using Keelstone::DocumentSettings;
    // Both folders are stored before the form exists, so the controls learn them only when the
    // settings arrive.
    DocumentSettings::setFolder(&DocumentSettings::captureFolder, QUrl::fromLocalFile(capture.path()),
                                std::nullopt, fixture.worker->dbQueue());
    DocumentSettings::setFolder(&DocumentSettings::outputFolder, QUrl::fromLocalFile(output.path()),
                                std::nullopt, fixture.worker->dbQueue());
    SessionSettings form(fixture.context(), QUrl::fromLocalFile(documentFolder.path()));
    ASSERT_TRUE(waitUntil([&] { return form.loaded(); }));

    QStringList asked;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.chooseFolder = [&](QWidget*,
                             const TessUI::Dialogs::FileRequest& request) -> std::optional<QString> {
            asked << request.directory;
            return elsewhere.path();
        }});
    // Each control chooses twice. The second request must still start in the stored folder, even
    // though the first choice went elsewhere, so asked ends as capture, capture, output, output.
    for (PathControl* control : {form.captureFolderControl(), form.outputFolderControl()}) {
        QComboBox* popUp = control->popUp();
        for (int time = 0; time < 2; ++time) {
            popUp->activated(popUp->findText(PathControl::chooseTitle()));
        }
    }
    EXPECT_EQ(asked, (QStringList{capture.path(), capture.path(), output.path(), output.path()}));
    EXPECT_EQ(form.captureFolderControl()->url(), QUrl::fromLocalFile(elsewhere.path()));
}

TEST_F(SettingsSheet, PatternEditorOffersTheKindsTokensAndStoresEveryEdit) {
    MatchingPatternsView editor(fixture.context());
    editor.show();
    // With no pattern set, only the placeholder shows.
    EXPECT_TRUE(editor.placeholder()->isVisible());
    EXPECT_EQ(editor.placeholder()->text(), QStringLiteral("No pattern selected"));

    editor.setPatternID(fixture.jpeg);
    ASSERT_TRUE(waitUntil([&] { return editor.tokenPool() != nullptr; }));
    EXPECT_TRUE(editor.tokenPool()->isVisible());
    EXPECT_FALSE(editor.placeholder()->isVisible());
    // An output pattern is offered the tokens of availableTokens(true), 9 of them. The capture
    // pattern is offered those of availableTokens(false), 7 of them.
    EXPECT_EQ(editor.tokenPool()->entries().size(), QuillmarkUI::poolTokens(availableTokens(true)).size());
    editor.setPatternID(fixture.capture);
    ASSERT_TRUE(waitUntil([&] { return editor.pattern() && editor.pattern()->id == fixture.capture; }));
    EXPECT_EQ(editor.tokenPool()->entries().size(), QuillmarkUI::poolTokens(availableTokens(false)).size());
    EXPECT_EQ(availableTokens(true).size(), 9u);
    EXPECT_EQ(availableTokens(false).size(), 7u);

    editor.setPatternID(fixture.jpeg);
    ASSERT_TRUE(waitUntil([&] { return editor.pattern() && editor.pattern()->id == fixture.jpeg; }));
    // The token manager the context carries, so decode and encode match what the editor uses.
    auto& tokens = *fixture.context().tokens;
    const auto items = tokens.decode(QStringLiteral("{Shot shotName}/{Filename}{OutputExtension jpg}"));
    editor.tokenPool()->tokenField()->tokens().set(items);
    // Setting the field's tokens stores the pattern at once, with no waiting, as the manager
    // encodes it.
    EXPECT_EQ(storedPattern(fixture.jpeg), tokens.encode(items));
    // Unknown prefixes stay text and are kept as text.
    fixture.run(QStringLiteral("UPDATE matchingPattern SET pattern = '{Nope x}_{Filename}' WHERE id = ?"),
                {fixture.jpeg});
    ASSERT_TRUE(
        waitUntil([&] { return editor.pattern()->pattern == QStringLiteral("{Nope x}_{Filename}"); }));
    // The field's own tokens are put back, which writes the pattern again. The unknown "{Nope x}"
    // survives that round trip unchanged.
    editor.tokenPool()->tokenField()->tokens().set(editor.tokenPool()->tokenField()->tokens().get());
    EXPECT_EQ(storedPattern(fixture.jpeg), QStringLiteral("{Nope x}_{Filename}"));
}

TEST_F(SettingsSheet, RegexPreviewChangesThePreviewNotThePattern) {
    MatchingPatternsView editor(fixture.context());
    editor.setPatternID(fixture.capture);
    ASSERT_TRUE(waitUntil([&] { return editor.tokenPool() != nullptr; }));
    const QString plain = editor.tokenPool()->previewLabel()->text();
    // Only the user default changes. The preview must follow it while the stored capture pattern
    // stays as written.
    fixture.defaults->setValue(DefaultsKey::regexPreviewMode, true);
    ASSERT_TRUE(waitUntil([&] { return editor.tokenPool()->previewLabel()->text() != plain; }));
    EXPECT_EQ(editor.tokenPool()->previewLabel()->text(), QStringLiteral("\\QA Long Shot\\E_\\d{4,}"))
        << editor.tokenPool()->previewLabel()->text().toStdString();
    EXPECT_EQ(storedPattern(fixture.capture), QStringLiteral("{Shot shotName}_{RegexCount 4}"));
}

TEST_F(SettingsSheet, APatternDeletedWhileItsEditorIsOpenIsNotBroughtBack) {
    MatchingPatternsView editor(fixture.context());
    editor.setPatternID(fixture.web);
    ASSERT_TRUE(waitUntil([&] { return editor.tokenPool() != nullptr; }));
    // The field is kept before the deletion, so it can still be edited after the editor has
    // dropped its pattern.
    QuillmarkUI::TokenField* field = editor.tokenPool()->tokenField();
    fixture.run(QStringLiteral("DELETE FROM matchingPattern WHERE id = ?"), {fixture.web});
    ASSERT_TRUE(waitUntil([&] { return !editor.pattern(); }));
    // An edit reaching the field after the deletion must not write the pattern back: the row count
    // stays 0 and the placeholder returns.
    field->tokens().set(fixture.context().tokens->decode(QStringLiteral("{Filename}")));
    EXPECT_EQ(
        fixture.integer(QStringLiteral("SELECT count(*) FROM matchingPattern WHERE id = ?"), {fixture.web}),
        0);
    EXPECT_TRUE(editor.placeholder()->isVisibleTo(&editor));
}

// The entry `text` of the preset submenu `submenu` (any depth below `menu`).
// The item of the submenu that shows `text` (the title without its mnemonic markers).
QAction* presetAction(QMenu* menu, const QString& submenu, const QString& text) {
    // findChild searches the whole tree under the menu, so the submenu is found at any depth.
    // Without it the result is null.
    auto* presets = menu->findChild<QMenu*>(submenu);
    if (!presets) {
        return nullptr;
    }
    // Only the found submenu's own actions are searched, and the first match wins.
    for (QAction* action : presets->actions()) {
        if (action->iconText() == text) {
            return action;
        }
    }
    return nullptr;
}

class DocumentSettingsSheet : public SettingsSheet {
protected:
    // SetUp returns only once the sheet has both output patterns and every sidebar row, so tests
    // can use fixed row numbers: 2 for Capture and 4 for JPEG.
    void SetUp() override {
        sheet = std::make_unique<DocumentSettingsView>(fixture.context());
        ASSERT_TRUE(waitUntil([&] { return sheet->outputPatterns().size() == 2; }));
        // The capture and output rows come from deliveries of their own: wait for both.
        ASSERT_TRUE(waitUntil([&] {
            return rows() == QStringList{"Session Settings", "File Patterns", "Capture", "", "JPEG", "Web"};
        }));
    }
    // Row texts in sidebar order; the empty text is the row between Capture and the output
    // patterns.
    QStringList rows() const {
        QStringList texts;
        for (int row = 0; row < sheet->sidebarList()->count(); ++row) {
            texts << sheet->sidebarList()->item(row)->text();
        }
        return texts;
    }

    std::unique_ptr<DocumentSettingsView> sheet;
};

TEST_F(DocumentSettingsSheet, StartsOnTheSessionSettingsWithDeleteDisabled) {
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::session());
    EXPECT_EQ(rows(), (QStringList{"Session Settings", "File Patterns", "Capture", "", "JPEG", "Web"}));
    EXPECT_TRUE(sheet->sidebarList()->item(0)->isSelected());
    // Delete is enabled only for an output pattern. It stays disabled on the session row and on
    // the capture row.
    const auto deleteEnabled = [&] { return sheet->sidebarButtons()->removeButton()->isEnabled(); };
    EXPECT_FALSE(deleteEnabled());
    sheet->sidebarList()->item(2)->setSelected(true);
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::pattern(fixture.capture, false));
    EXPECT_FALSE(deleteEnabled());
    sheet->sidebarList()->item(4)->setSelected(true);
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::pattern(fixture.jpeg, true));
    EXPECT_TRUE(deleteEnabled());

    // With every output pattern gone, the sidebar shows a "No Output Patterns" row in their place.
    fixture.run(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 1"));
    ASSERT_TRUE(waitUntil([&] { return sheet->outputPatterns().empty(); }));
    EXPECT_EQ(rows(),
              (QStringList{"Session Settings", "File Patterns", "Capture", "", "No Output Patterns"}));
}

TEST_F(DocumentSettingsSheet, AddAndDuplicateSelectTheNewPatternUnderAFreeName) {
    // A pattern already named "New Pattern" makes Add pick the next free name, "New Pattern 2".
    fixture.run(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                               "VALUES ('New Pattern', '', 1, 0)"));
    sheet->sidebarButtons()->addButton()->click();
    const auto added = sheet->selection();
    ASSERT_TRUE(added.isOutputPattern());
    EXPECT_EQ(fixture.text(QStringLiteral("SELECT name FROM matchingPattern WHERE id = ?"), {*added.id}),
              QStringLiteral("New Pattern 2"));
    EXPECT_EQ(storedPattern(*added.id), QString());

    // With "Recipe 1" and "Recipe 2" taken, duplicating "Recipe 1" must give "Recipe 3".
    fixture.run(QStringLiteral("UPDATE matchingPattern SET name = 'Recipe 1' WHERE id = ?"), {fixture.jpeg});
    fixture.run(QStringLiteral("UPDATE matchingPattern SET name = 'Recipe 2' WHERE id = ?"), {fixture.web});
    Keelstone::MatchingPattern source(fixture.jpeg, QStringLiteral("Recipe 1"), {}, true, false);
    sheet->duplicatePattern(source);
    ASSERT_TRUE(sheet->selection().id.has_value());
    EXPECT_EQ(fixture.text(QStringLiteral("SELECT name FROM matchingPattern WHERE id = ?"),
                           {*sheet->selection().id}),
              QStringLiteral("Recipe 3"));
}

TEST_F(DocumentSettingsSheet, DeletingMovesTheSelectionInRowOrder) {
    // Starts a delete that reports completion through a callback, then waits for it.
    const auto deleteAndWait = [&](std::function<void(std::function<void()>)> start) {
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    };
    // The first in row order selects the second.
    sheet->setSelection(DocumentSettingsSelection::pattern(fixture.jpeg, true));
    // JPEG comes first in row order, so deleting it moves the selection to the row after it, Web.
    deleteAndWait([&](auto done) { sheet->deleteSelectedPattern(done); });
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::pattern(fixture.web, true));
    EXPECT_EQ(outputNames(), (QStringList{"Web"}));
    // The only one left: the selection goes back to the session settings.
    deleteAndWait([&](auto done) { sheet->deleteSelectedPattern(done); });
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::session());
    EXPECT_TRUE(outputNames().isEmpty());
}

TEST_F(DocumentSettingsSheet, DeletingAnotherRowKeepsTheSelection) {
    sheet->setSelection(DocumentSettingsSelection::pattern(fixture.jpeg, true));
    bool done = false;
    // Deleting a row that is not selected leaves the selection where it was.
    sheet->deletePattern(Keelstone::MatchingPattern(fixture.web, QStringLiteral("Web"), {}, true, false),
                         [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(sheet->selection(), DocumentSettingsSelection::pattern(fixture.jpeg, true));
    EXPECT_EQ(outputNames(), (QStringList{"JPEG"}));
}

TEST_F(DocumentSettingsSheet, CloseTrimsEveryPatternThenReassigns) {
    // Spaces around the capture pattern for Close to trim, and a shot and a file both named "Look"
    // for the reassignment to link.
    fixture.run(QStringLiteral("UPDATE matchingPattern SET pattern = ? WHERE id = ?"),
                {QStringLiteral("  {Shot shotName} "), fixture.capture});
    fixture.run(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Look', 0)"));
    fixture.run(QStringLiteral("INSERT INTO captureFile (path, fileSize) VALUES ('Look', 10)"));
    bool done = false;
    sheet->closeSettings([&] { done = true; });
    // Close hides the sheet at once and forces output generation, before its callback has run.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(fixture.worker->forceOutputGeneration());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The trim is done by the time the callback runs. The reassignment is still awaited
    // separately.
    EXPECT_EQ(storedPattern(fixture.capture), QStringLiteral("{Shot shotName}"));
    // The reassignment runs as the worker's own task.
    ASSERT_TRUE(waitUntil([&] {
        return fixture.integer(QStringLiteral("SELECT shotlistId IS NOT NULL FROM captureFile")) == 1;
    }));
}

// The shot-folder cache rebuilt after Close fails the clean-up, and is logged in the
// sheet's words, its reason readable.
TEST_F(DocumentSettingsSheet, AFailedCacheRebuildAfterCloseIsLoggedAsAFailedCleanUp) {
    QTemporaryDir capture;
    // A capture folder is stored, so Close has a shot-folder cache to rebuild.
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture.path()), fixture.worker->baseURL(),
                                           fixture.worker->dbQueue());
    fixture.run(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Look', 0)"));
    // A trigger on a temporary table runs no more than a stored one: the cache refuses
    // its rows by a constraint instead.
    fixture.run(
        QStringLiteral("DROP TABLE shotURL; CREATE TEMP TABLE shotURL (shotlistID INTEGER NOT NULL UNIQUE "
                       "ON CONFLICT REPLACE, path TEXT NOT NULL CONSTRAINT refused CHECK (0), pathExists "
                       "BOOLEAN NOT NULL DEFAULT 0)"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const auto errors = [&] { return errorLines(log); };
    sheet->closeSettings();
    ASSERT_TRUE(waitUntil([&] { return !errors().isEmpty(); }));
    // Draining the main thread after the first error ensures a second error, if any, would also be
    // caught before counting.
    DocumentTesting::drainMainThread();
    ASSERT_EQ(errors().size(), 1) << errors().join(u'\n').toStdString();
    EXPECT_TRUE(errors().front().startsWith(QStringLiteral(
        "DocumentSettingsView: Failed to save patterns after trimming whitespace with error: ")))
        << errors().front().toStdString();
    // The constraint's name, "refused", appears in the message, which shows the database's reason
    // is passed on.
    EXPECT_TRUE(errors().front().contains(QStringLiteral("refused"))) << errors().front().toStdString();
}

TEST_F(DocumentSettingsSheet, PresetsSetTheCapturePatternAndOutputPatterns) {
    QMenu captureMenu;
    // Row 2 is the capture pattern, so its menu offers capture presets.
    sheet->fillContextMenu(&captureMenu, sheet->sidebarList()->item(2));
    auto* grouped =
        presetAction(&captureMenu, QStringLiteral("systemPresets"),
                     TessUIExtensions::localized(displayName(CapturePatternPreset::shotFoldersGrouped)));
    ASSERT_NE(grouped, nullptr);
    grouped->trigger();
    // The preset replaces the whole capture pattern with its own.
    EXPECT_EQ(
        storedPattern(fixture.capture),
        QStringLiteral("{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));

    auto preset = fixture.presets->createPreset(PresetKind::output);
    // The spaces are kept on purpose: applying the preset must store its pattern as saved, without
    // trimming.
    preset.pattern = QStringLiteral(" {Filename} ");
    // A name with "&" shows as typed, not with the "&" taken for a mnemonic.
    preset.name = QStringLiteral("R&D");
    fixture.presets->savePreset(preset);
    ASSERT_TRUE(waitUntil([&] {
        // The predicate also asserts that the wait polls on the main thread, where the preset list
        // is read.
        Platform::assertMainThread();
        return fixture.presets->presets(PresetKind::output).size() == 1 &&
               fixture.presets->presets(PresetKind::output)[0].name == "R&D";
    }));
    QMenu outputMenu;
    sheet->fillContextMenu(&outputMenu, sheet->sidebarList()->item(4));
    // The user's preset also appears in the delete submenu, under the same name.
    EXPECT_NE(presetAction(&outputMenu, QStringLiteral("deleteUserPreset"), QStringLiteral("R&D")), nullptr);
    auto* mine = presetAction(&outputMenu, QStringLiteral("userPresets"), QStringLiteral("R&D"));
    ASSERT_NE(mine, nullptr);
    mine->trigger();
    EXPECT_EQ(storedPattern(fixture.jpeg), QStringLiteral(" {Filename} "));
}

TEST_F(DocumentSettingsSheet, SavingAPatternAsAPresetAsksForItsName) {
    std::optional<std::pair<QString, PresetKind>> asked;
    // The prompt is replaced, so the test sees what the sheet asks for instead of a dialog.
    sheet->setPresetPrompt([&](QWidget*, const Keelstone::MatchingPattern& pattern, PresetKind kind) {
        asked = std::pair{pattern.name, kind};
    });
    sheet->saveCapturePatternAsPreset();
    ASSERT_TRUE(asked);
    // The capture pattern is offered with an empty name, while an output pattern is offered its
    // own name.
    EXPECT_EQ(asked->first, QString());
    EXPECT_EQ(asked->second, PresetKind::capture);
    sheet->saveOutputPatternAsPreset(
        Keelstone::MatchingPattern(fixture.web, QStringLiteral("Web"), {}, true, false));
    EXPECT_EQ(asked->first, QStringLiteral("Web"));
    EXPECT_EQ(asked->second, PresetKind::output);
}

TEST_F(SettingsSheet, ChartsCountTaggedAndRatedFilesOnly) {
    // Four files: "a" is unrated and untagged, "b" and "c" have 3 stars and tag 1, and "d" has 5
    // stars and tag 7.
    fixture.run(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) VALUES "
                               "('a', 1, 0, 0), ('b', 1, 3, 1), ('c', 1, 3, 1), ('d', 1, 5, 7)"));
    StatsView stats(fixture.context());
    ASSERT_TRUE(waitUntil([&] { return stats.deliveries() >= 1; }));
    const auto values = [](QPieSeries* series) {
        std::vector<qreal> result;
        for (auto* slice : series->slices()) {
            result.push_back(slice->value());
        }
        return result;
    };
    // One slice per tag, 1 to 7, and one per star count, 1 to 5. Tag 0 and zero stars are not
    // counted, so file "a" is in neither chart.
    EXPECT_EQ(values(stats.colorSeries()), (std::vector<qreal>{2, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(values(stats.ratingSeries()), (std::vector<qreal>{0, 0, 2, 0, 1}));
    EXPECT_DOUBLE_EQ(stats.colorSeries()->holeSize(), 0.618);
}

} // namespace

namespace {

TEST_F(DocumentSettingsSheet, RenamingAnOutputPatternToATakenNameAlertsAndKeepsTheName) {
    std::vector<QString> alerts;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts.push_back(alert.description);
        }});
    QListWidgetItem* jpeg = sheet->sidebarList()->item(4);
    // Changing the item's text is what an in-place rename does. A taken name brings one alert, and
    // both stored names stay as they were.
    jpeg->setText(QStringLiteral("Web"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              QStringLiteral("The name \"Web\" is already taken. Please choose a different name."));
    EXPECT_EQ(outputNames(), (QStringList{"JPEG", "Web"}));
    sheet->sidebarList()->item(4)->setText(QStringLiteral("Print"));
    // A free name is stored. JPEG keeps its lower id, so "Print" comes first.
    EXPECT_EQ(outputNames(), (QStringList{"Print", "Web"}));
}

} // namespace
