/*
 * Checks that a document window's sheets follow its worker's state. Raising a WindowRequest flag
 * shows a window-modal sheet at once, and dismissing the sheet lowers the flag. The progress sheet
 * shows the progress object the worker holds and stays until the work ends. Several tests watch
 * the shared log store, or capture it, to see what the worker did on its own threads. Other tests
 * drive real widgets found by object name: the settings sidebar, a context menu, the wizard's
 * field.
 */
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/settings/PresetSavePrompt.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/ProgressSheet.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/settings/DocumentSettingsView.h"
#include "platform/log/LogCapture.h"
#include "platform/log/LogStore.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>

namespace {

using ShellTesting::ShellTest;
using Tessery::SessionWorker;

class SheetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Most tests make new windows, and with the guided import off none of them starts with the
        // wizard sheet raised.
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }
};

TEST_F(SheetTest, eachWorkerFlagOpensItsSheetAndDismissingItLowersTheFlag) {
    Platform::assertMainThread();
    Tessery::DocumentWindow& window = newWindow();
    SessionWorker& worker = window.worker();
    const struct {
        const char* sheet;
        const char* content;
        Tessery::WindowRequest request;
    } cases[] = {
        {"settings_sheet", "document_settings", Tessery::WindowRequest::showSettings},
        {"shot_importer_sheet", "shot_importer", Tessery::WindowRequest::presentShotImporter},
        {"wizard_sheet", "session_wizard", Tessery::WindowRequest::presentWizard},
    };
    Tessery::WindowState& state = worker.window();
    for (const auto& example : cases) {
        SCOPED_TRACE(example.sheet);
        const QString name = QString::fromLatin1(example.sheet);
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);
        // The sheet exists as soon as the flag is raised, so it is looked up without waiting.
        state.setRaised(example.request, true);
        QDialog* sheet = window.sheets()->sheet(name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_NE(sheet->findChild<QWidget*>(QString::fromLatin1(example.content)), nullptr);

        // Dismissing the sheet lowers the flag, so sheet and flag never disagree.
        sheet->reject();
        EXPECT_FALSE(state.raised(example.request));
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);

        // Lowering the flag closes the sheet as well.
        state.setRaised(example.request, true);
        ASSERT_NE(window.sheets()->sheet(name), nullptr);
        state.setRaised(example.request, false);
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);
    }
}

TEST_F(SheetTest, theProgressSheetFollowsTheWorkAndCannotBeDismissed) {
    Tessery::DocumentWindow& window = newWindow();
    SessionWorker& worker = window.worker();
    Platform::assertMainThread();
    worker.window().beginWorking();
    QDialog* sheet = window.sheets()->sheet(QStringLiteral("progress_sheet"));
    ASSERT_NE(sheet, nullptr);
    // The progress sheet ignores a reject and stays while the window is working.
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible());

    const auto progress = Keelstone::Progress::make();
    worker.operationProgress().setProgress(progress);
    progress->setDescription(QStringLiteral("Reading Metadata"));
    progress->setTotalUnitCount(4);
    progress->setCompletedUnitCount(3);
    auto* bar = sheet->findChild<QProgressBar*>(QStringLiteral("progress_bar"));
    ASSERT_NE(bar, nullptr);
    // Progress changes reach the bar asynchronously, so it is polled. Total 4 and completed 3 give
    // maximum 4 and value 3.
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return bar->maximum() == 4 && bar->value() == 3; }));

    worker.window().endWorking();
    EXPECT_EQ(window.sheets()->sheet(QStringLiteral("progress_sheet")), nullptr);
}

// This uses ShellTest, not SheetTest, so each loop turn sets the guided import setting itself.
TEST_F(ShellTest, aNewDocumentOpensTheGuidedImportWhenTheSettingIsOn) {
    Platform::assertMainThread();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        defaults->setValue(Tessery::DefaultsKey::guidedImport, on);
        // Each turn captures its own log, so each expected line is counted exactly once per
        // window.
        Platform::LogCapture log(QStringLiteral("Tessery"));
        Tessery::DocumentWindow& window = newWindow();
        EXPECT_EQ(window.worker().window().raised(Tessery::WindowRequest::presentWizard), on);
        EXPECT_EQ(window.sheets()->sheet(QStringLiteral("wizard_sheet")) != nullptr, on);
        EXPECT_EQ(log.messages().filter(QStringLiteral("New window is new document")).size(), 1);
        EXPECT_EQ(log.messages()
                      .filter(QStringLiteral("Presenting Guided Import for new window: %1").arg(on ? 1 : 0))
                      .size(),
                  1);
        // Closes the wizard sheet before the next window is made.
        window.worker().window().setRaised(Tessery::WindowRequest::presentWizard, false);
    }

    // A reopened document is not new: the guided import stays closed.
    const QString path = savedDocument(QStringLiteral("Saved.shotlist"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Tessery::DocumentWindow* opened = scene->openPath(path, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->worker().window().raised(Tessery::WindowRequest::presentWizard));
    EXPECT_EQ(log.messages().filter(QStringLiteral("New window is not new document")).size(), 1);
}

TEST_F(SheetTest, anIndexingRequestIsTakenOnceAndStartsIndexing) {
    Platform::assertMainThread();
    Tessery::DocumentWindow& window = newWindow();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    std::vector<QString> alerts;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts.push_back(alert.description);
        }});
    for (int request = 1; request <= 2; ++request) {
        window.worker().window().setRaised(Tessery::WindowRequest::runIndexing, true);
        // The flag is down again right after it is raised: the request is taken as it arrives, and
        // raising it again starts a second run.
        EXPECT_FALSE(window.worker().window().raised(Tessery::WindowRequest::runIndexing));
        // Without a capture folder each run ends in its failure, logged and told.
        EXPECT_TRUE(ShellTesting::waitUntil([&] {
            return log.messages().filter(QStringLiteral("Error indexing capture folder")).size() == request &&
                   alerts.size() == std::size_t(request);
        }));
    }
}

TEST_F(SheetTest, theMonitoringSettingReachesTheWorker) {
    Tessery::DocumentWindow& window = newWindow();
    // Monitoring is on in the fixture's defaults. The change to off reaches the worker
    // asynchronously, so it is polled.
    EXPECT_TRUE(window.worker().enableLiveFolders());
    defaults->setValue(Tessery::DefaultsKey::enableLiveFolders, false);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return !window.worker().enableLiveFolders(); }));
}

// What the worker hands the progress sheet as each phase logs its first line (on the
// phase's own thread, as it runs): the sheet follows that object, so it names the phase
// that runs for as long as the phase takes. The sheet itself shows the last phase.
TEST_F(SheetTest, eachPhaseHandsTheSheetItsProgressAsItStarts) {
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    const QString path = savedShoot(QStringLiteral("Phases.shotlist"), capture);
    for (const QString& file : {QStringLiteral("A/one.IIQ"), QStringLiteral("A/two.IIQ")}) {
        QFile raw(capture + QLatin1Char('/') + file);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
    }
    // The output folder is made on disk before it is stored as the document's output folder.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Output"))));
    {
        Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::outputFolder,
                                               QUrl::fromLocalFile(folder.filePath(QStringLiteral("Output"))),
                                               std::nullopt, document);
        document.write([](Platform::Sql::Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('B', 0), ('C', 0)"));
            // The Updating Shotlist and Reading Metadata phases have no menu item in the table
            // below: they must follow the capture-folder indexing within the same run.
            db.execute(QStringLiteral("UPDATE documentSettings SET autoMetadataImport = 1"));
        });
    }
    // No watcher reads the folder beside the operations.
    defaults->setValue(Tessery::DefaultsKey::enableLiveFolders, false);
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);

    const struct Phase {
        const char* menuItem; // started before the phase, or nullptr for the next phase of one run
        const char* logLine;  // the first line the phase logs once it runs
        const char* title;
        int total; // -1 for a phase that does not know its end
    } phases[] = {
        {"indexCaptureFolder", "Searching folder ", "Indexing Capture Folder", -1},
        {nullptr, "Resetting all capture file shot assignments", "Updating Shotlist", 3},
        {nullptr, "Reading the metadata of ", "Reading Metadata", 2},
        {"indexOutputFolder", "Indexing output folder", "Indexing Output Folder", 3},
    };
    constexpr int phaseCount = int(std::size(phases));
    Tessery::SessionWorker& worker = window->worker();
    // -1 means no phase seen yet. The observer moves this forward one phase at a time, in table
    // order.
    std::atomic<int> reached = -1;
    // Written on the phases' threads before `reached` moves on, read after it has.
    std::vector<Keelstone::ProgressValue> handed(phaseCount);
    // Removes the log observer when the test ends, so the lambda and the locals it captures are
    // not used after they are gone.
    struct Observer {
        int token;
        ~Observer() { Platform::LogStore::shared().removeObserver(token); }
    };
    const Observer observer{Platform::LogStore::shared().addObserver([&](const Platform::LogEntry& entry) {
        // Only the next phase's first line is matched. Later lines of the current phase, or lines
        // out of order, leave `reached` where it is.
        const int next = reached + 1;
        if (next < phaseCount && entry.message.startsWith(QString::fromLatin1(phases[next].logLine))) {
            // Read on the logging thread as the phase starts, before a later phase can replace the
            // worker's progress object.
            handed[std::size_t(next)] = worker.operationProgress().progress()->value();
            // Stored after `handed`, so a reader that sees `reached >= index` also sees that
            // phase's entry.
            reached = next;
        }
    })};

    for (int index = 0; index < phaseCount; ++index) {
        const Phase& phase = phases[index];
        SCOPED_TRACE(phase.title);
        if (phase.menuItem) {
            auto* item = window->menuBar()->findChild<QAction*>(QString::fromLatin1(phase.menuItem));
            ASSERT_NE(item, nullptr);
            // A menu item starts a new run only once the previous run has ended and the item is
            // enabled again.
            ASSERT_TRUE(ShellTesting::waitUntil(
                [&] { return !worker.window().working() && item->isEnabled(); }, 20000));
            item->trigger();
        }
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return reached >= index; }, 20000));
        const Keelstone::ProgressValue& value = handed[std::size_t(index)];
        EXPECT_EQ(value.description, QString::fromLatin1(phase.title));
        EXPECT_EQ(value.totalUnitCount, phase.total);
        // Only the last phase checks the sheet itself. Earlier phases are checked by what they
        // were handed.
        if (index == phaseCount - 1) {
            // The sheet shows what it was handed.
            // The run is short: its sheet may close, and go, while this waits.
            QDialog* sheet = window->sheets()->sheet(QStringLiteral("progress_sheet"));
            // QPointer becomes null if the sheet and its children are deleted while this waits, so
            // the checks below never touch freed widgets.
            QPointer<QLabel> title =
                sheet ? sheet->findChild<QLabel*>(QStringLiteral("progress_description")) : nullptr;
            QPointer<QProgressBar> bar =
                sheet ? sheet->findChild<QProgressBar*>(QStringLiteral("progress_bar")) : nullptr;
            // A loaded machine may show it late; the wait ends as soon as it does.
            ShellTesting::waitUntil(
                [&] { return !title || title->text() == QString::fromLatin1(phase.title); }, 20000);
            if (title && bar) {
                EXPECT_EQ(title->text(), QString::fromLatin1(phase.title));
                EXPECT_EQ(bar->maximum(), phase.total);
            }
        }
    }
    // Waits for the run to finish before the test ends.
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return !worker.window().working(); }, 20000));
}

// "Save User Preset" in the capture pattern row's menu asks for the name of the stored
// pattern; in a document that has none by the time it is chosen, the read that cannot
// store one fails: the failure is logged and no prompt opens.
TEST_F(SheetTest, savingTheCapturePatternAsAPresetPromptsOnlyForAStoredPattern) {
    Platform::assertMainThread();
    Tessery::DocumentWindow& window = newWindow();
    // Stored as indexing or the settings store it.
    window.worker().dbQueue().write(
        [](Platform::Sql::Database& db) { Keelstone::MatchingPattern::capturePattern(db); });
    window.worker().window().setRaised(Tessery::WindowRequest::showSettings, true);
    QDialog* sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
    ASSERT_NE(sheet, nullptr);
    auto* view = sheet->findChild<Tessery::DocumentSettingsView*>(QStringLiteral("document_settings"));
    ASSERT_NE(view, nullptr);
    QListWidgetItem* capture = nullptr;
    // The sidebar is filled asynchronously, so the test polls until the Capture row appears.
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        const auto found = view->sidebarList()->findItems(QStringLiteral("Capture"), Qt::MatchExactly);
        capture = found.isEmpty() ? nullptr : found.first();
        return capture != nullptr;
    }));
    // Each choice builds a fresh menu for the Capture row, as a right-click would.
    const auto chooseSave = [&] {
        QMenu menu;
        view->fillContextMenu(&menu, capture);
        QAction* save = menu.findChild<QAction*>(QStringLiteral("saveUserPreset"));
        ASSERT_NE(save, nullptr);
        save->trigger();
    };
    // Only Error-level lines, prefixed with their category, so a failure's source can be checked.
    const auto errors = [](const Platform::LogCapture& log) {
        QStringList lines;
        for (const Platform::LogEntry& entry : log.entries()) {
            if (entry.level == Platform::LogLevel::Error) {
                lines << entry.category + QStringLiteral(": ") + entry.message;
            }
        }
        return lines;
    };

    {
        Platform::LogCapture log(QStringLiteral("Tessery"));
        chooseSave();
        const auto prompts = view->findChildren<Tessery::PresetSavePrompt*>();
        ASSERT_EQ(prompts.size(), 1);
        // The prompt opens with an empty name field.
        EXPECT_EQ(prompts[0]->nameField()->text(), QString());
        EXPECT_EQ(prompts[0]->kind(), Tessery::PresetKind::capture);
        EXPECT_EQ(errors(log), QStringList());
        // Deleted, so the second choice below counts only prompts it opens itself.
        delete prompts[0];
    }

    window.worker().dbQueue().write([](Platform::Sql::Database& db) {
        // Removes the stored capture pattern, isOutput = 0, so none is stored when Save User
        // Preset is chosen again.
        db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0"));
    });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    chooseSave();
    EXPECT_TRUE(view->findChildren<Tessery::PresetSavePrompt*>().isEmpty());
    const QStringList failures = errors(log);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    // The failure is logged under the settings view's own category.
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("DocumentSettingsView: ")))
        << failures[0].toStdString();
}

} // namespace

namespace {

// Return in a field of the guided import's form ends the typing there: it does not press
// Import, the sheet's default button, which would import the shots and close the sheet.
TEST_F(SheetTest, returnInTheGuidedImportsTestFolderFieldDoesNotImport) {
    Platform::assertMainThread();
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
    ASSERT_TRUE(QDir().mkpath(capture + QStringLiteral("/B")));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    SessionWorker& worker = window->worker();
    worker.window().setRaised(Tessery::WindowRequest::presentWizard, true);
    QPointer<QDialog> sheet = window->sheets()->sheet(QStringLiteral("wizard_sheet"));
    ASSERT_NE(sheet, nullptr);
    auto* import = sheet->findChild<QPushButton*>(QStringLiteral("shot_importer_import"));
    ASSERT_NE(import, nullptr);
    // The Import button is enabled before the keys are sent, so a Return that pressed it would
    // import.
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return import->isEnabled(); }));
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("test_folder_field"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Tests"));
    // Both the main Return key and the keypad Enter are sent, since either could press the default
    // button.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    // Lets any queued press or import run before the checks.
    DocumentTesting::drainMainThread();

    // QPointer becomes null if the sheet was closed and deleted.
    EXPECT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(worker.window().raised(Tessery::WindowRequest::presentWizard));
    // Still one row in shotlist: no import happened. -1 would mean the count returned no value.
    EXPECT_EQ(worker.dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    }),
              1);
    // The typed text stays in the field after Return.
    EXPECT_EQ(field->text(), QStringLiteral("Tests"));
}

} // namespace
