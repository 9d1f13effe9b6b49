// Saving and closing store what is being typed first: the file holds the name the
// window shows, not the one before it.
#include "app/data/editing/PatternEditing.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <functional>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Model = Tessery::ShotlistOverviewModel;

// Each helper that reads or writes a file opens its own DatabaseQueue on the path, apart from any
// window's queue. What it reads is therefore what the file on disk holds.
class OpenEditOnSaveTest : public ShellTest {
protected:
    // A saved document with the one shot "A".
    QString savedWithShot(const QString& name) {
        // The shot is written straight into the file before any window opens it, so the window
        // loads it as part of the saved document.
        const QString path = savedDocument(name);
        Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
        document.write([](Platform::Sql::Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
        });
        return path;
    }

    // Dialogs that fail the test on any alert and answer every question with its first
    // button (Save, Save Anyway), noting each question's title in `questions`.
    static TessUI::Dialogs::Handlers answeringFirstButton(QStringList& questions) {
        // The ask handler keeps a reference to `questions`, so that list must outlive every use of
        // the returned handlers. Each caller keeps it on its stack for the whole case.
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [](QWidget*, const TessUI::Dialogs::Alert& alert) {
            ADD_FAILURE() << alert.description.toStdString() << " " << alert.failureReason.toStdString();
        };
        handlers.ask = [&questions](QWidget*, const TessUI::Dialogs::Question& question) {
            questions << question.title;
            // Index 0 is the question's first button.
            return std::optional<int>(0);
        };
        return handlers;
    }

    // Set by the settings-sheet test to the name the new pattern got, so the list item can be
    // found by it and the final check can show that the old name is gone.
    QString patternName;

    // A fresh queue on the file shows what was actually written, whatever the window still holds
    // in memory.
    static QStringList stored(const QString& path, const QString& sql) {
        Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
        const std::vector<QString> values =
            document.read([&](Platform::Sql::Database& db) { return db.fetchValues<QString>(sql); });
        return QStringList(values.begin(), values.end());
    }

    // Opens the document with an alert handler of its own and expects no alert. A missing window
    // throws instead of failing with ASSERT, because gtest's ASSERT macros only work in functions
    // returning void.
    Tessery::DocumentWindow& shownWindow(const QString& path) {
        TessUI::Dialogs::Handlers handlers;
        QStringList alerts;
        handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts << alert.failureReason;
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
        EXPECT_EQ(alerts, QStringList());
        if (window == nullptr) {
            throw std::runtime_error("the document did not open");
        }
        // The window is shown and made active so that key presses reach it and its shortcuts.
        window->show();
        QApplication::setActiveWindow(window);
        return *window;
    }
};

// A name typed into an overview cell, with no Return: each command, by its shortcut
// through the window's shortcut map, stores it first. Save leaves the window saved with
// the editor closed; closing asks about the change and its Save writes it.
TEST_F(OpenEditOnSaveTest, SaveSaveAsAndCloseStoreTheNameBeingTypedInTheOverview) {
    // savesAs picks the Save As menu item and makes savedAs the file to check. asksToSave picks
    // Close and expects the Unsaved Changes question. When neither is set, `keys` goes to the
    // editor as a shortcut.
    const struct {
        const char* command;
        QKeyCombination keys;
        bool savesAs;
        bool asksToSave;
    } cases[] = {
        {"Save", Qt::ControlModifier | Qt::Key_S, false, false},
        // Save As and Close have no shortcut on every desktop: their menu items.
        {"Save As", QKeyCombination(), true, false},
        {"Close", QKeyCombination(), false, true},
    };
    // Numbers each case's files, so the second case uses Shoot2.shotlist and SavedAs2.shotlist,
    // and no case sees another's document.
    int example = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.command);
        const QString path = savedWithShot(QStringLiteral("Shoot%1.shotlist").arg(++example));
        const QString savedAs = folder.filePath(QStringLiteral("SavedAs%1.shotlist").arg(example));
        QStringList questions;
        TessUI::Dialogs::Handlers handlers = answeringFirstButton(questions);
        // Only Save As asks for a location; the handler answers with this case's savedAs path.
        handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
            return std::optional<TessUI::Dialogs::FileChoice>({savedAs, QString()});
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

        Tessery::DocumentWindow& window = shownWindow(path);
        // The QPointer turns null once the window is deleted, which is how the Close case sees it
        // go.
        const QPointer<Tessery::DocumentWindow> open(&window);
        Platform::Document* document = window.document();
        auto* view = qobject_cast<Tessery::ShotlistOverviewView*>(window.contentView()->detail()->view());
        ASSERT_NE(view, nullptr);
        // The model fills only after it has read the file, so the test waits for the single row.
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 1; }));
        Tessery::RecordTableView* table = view->table();
        table->showColumn(Model::shotName);
        const QModelIndex cell = view->model()->index(0, Model::shotName);
        // Leaves the editor open with "Hero" typed and not committed; the command itself must
        // store it.
        QLineEdit* editor = ShellTesting::typeIntoCell(*table, cell, QStringLiteral("Hero"));
        ASSERT_NE(editor, nullptr);

        if (testCase.savesAs || testCase.asksToSave) {
            auto* item = window.menuBar()->findChild<QAction*>(
                testCase.savesAs ? QStringLiteral("file_save_as") : QStringLiteral("file_close"));
            ASSERT_NE(item, nullptr);
            item->trigger();
        } else {
            // The key press goes to the open editor, so the shortcut has to pass through the
            // focused editor to the window.
            QTest::keyClick(editor, testCase.keys.key(), testCase.keys.keyboardModifiers());
        }

        // Save and Close write the original file; Save As writes only the new one.
        const QString written = testCase.savesAs ? savedAs : path;
        EXPECT_EQ(stored(written, QStringLiteral("SELECT name FROM shotlist")),
                  QStringList{QStringLiteral("Hero")});
        if (testCase.asksToSave) {
            EXPECT_EQ(questions, QStringList{QStringLiteral("Unsaved Changes")});
            // Answering Save with the first button writes the file and lets the window close.
            EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
        } else {
            EXPECT_EQ(questions, QStringList{});
            // After Save or Save As the document is clean and the cell's editor is gone. The
            // document is then discarded so the next case starts without it.
            EXPECT_FALSE(document->isEdited());
            EXPECT_EQ(table->indexWidget(cell), nullptr);
            controller->discard(*document);
        }
        // Runs what the case queued on the main thread before the next case begins.
        DocumentTesting::drainMainThread();
    }
}

// The settings sheet's pattern list: a name typed there, with no Return, is stored when
// the window closes (its Quit comes from elsewhere while the sheet is up) and saved.
TEST_F(OpenEditOnSaveTest, ClosingStoresThePatternNameBeingTypedInTheSettingsSheet) {
    // The test drives widgets and must run on the main thread.
    Platform::assertMainThread();
    const QString path = savedWithShot(QStringLiteral("Shoot.shotlist"));
    QStringList questions;
    const TessUI::Dialogs::Handlers handlers = answeringFirstButton(questions);
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Tessery::DocumentWindow& window = shownWindow(path);
    const QPointer<Tessery::DocumentWindow> open(&window);
    // The pattern is inserted through the window's own queue, so the sheet's list can show it. The
    // name it was given is kept to find its item.
    patternName = window.worker().dbQueue().write(
        [](Platform::Sql::Database& db) { return Tessery::PatternEditing::insertNewPattern(db).name; });
    window.worker().window().setRaised(Tessery::WindowRequest::showSettings, true);
    QDialog* sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
    ASSERT_NE(sheet, nullptr);
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("document_settings_list"));
    ASSERT_NE(list, nullptr);
    QListWidgetItem* pattern = nullptr;
    // The sheet's list fills after it opens, so the test waits until the pattern's item appears.
    ASSERT_TRUE(waitUntil([&] {
        const auto found = list->findItems(patternName, Qt::MatchExactly);
        pattern = found.isEmpty() ? nullptr : found.first();
        return pattern != nullptr;
    }));
    list->setCurrentItem(pattern);
    list->editItem(pattern);
    QLineEdit* editor = nullptr;
    // editItem opens the editor later, as the item's index widget, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] {
        editor = qobject_cast<QLineEdit*>(list->indexWidget(list->currentIndex()));
        return editor != nullptr;
    }));
    // Selecting the whole name first makes the typed text replace it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Web JPEG"));

    // The editor is still open at close, so nothing has committed the typed name yet.
    ASSERT_EQ(list->indexWidget(list->currentIndex()), editor);
    window.close();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Unsaved Changes")});
    EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
    // The typed name must be among the stored output patterns, and the name it had before must not
    // be.
    const QStringList outputs =
        stored(path, QStringLiteral("SELECT name FROM matchingPattern WHERE isOutput"));
    EXPECT_TRUE(outputs.contains(QStringLiteral("Web JPEG"))) << outputs.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(outputs.contains(patternName));
}

// A name being typed that cannot be stored (another shot has it) brings an alert as the
// commands store it first, and events go on while the alert is up: the application may
// quit meanwhile (from another window), taking this window and its document with it.
// The command then ends without touching either, and nothing is written.
TEST_F(OpenEditOnSaveTest, ACommandWhoseDocumentWentDuringTheEditsAlertEndsThere) {
    // Each case calls the scene's command directly, with no menu or shortcut.
    const struct {
        const char* command;
        std::function<void(Tessery::DocumentScene&, Tessery::DocumentWindow&)> run;
    } cases[] = {
        {"Save", [](Tessery::DocumentScene& scene, Tessery::DocumentWindow& window) { scene.save(window); }},
        {"Save As",
         [](Tessery::DocumentScene& scene, Tessery::DocumentWindow& window) { scene.saveAs(window); }},
        {"Revert",
         [](Tessery::DocumentScene& scene, Tessery::DocumentWindow& window) { scene.revert(window); }},
    };
    int example = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.command);
        const QString path = savedWithShot(QStringLiteral("Shoot%1.shotlist").arg(++example));
        {
            // The inner block ends this queue before the file's bytes are taken, so `saved` is
            // what that queue left on disk.
            Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
            document.write([](Platform::Sql::Database& db) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('B', 0)"));
            });
        }
        // Compared at the end: no command may write the file.
        const QByteArray saved = DocumentTesting::readFile(path);
        QStringList alerts;
        QStringList asked;
        TessUI::Dialogs::Handlers handlers;
        // The first alert quits the application from inside the handler. Any later alert is only
        // recorded and fails the count below.
        handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts << alert.description;
            // The application quits while the alert is up.
            if (alerts.size() == 1) {
                scene->quit();
            }
        };
        handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
            asked << question.title;
            // Index 1 is the question's second button.
            return std::optional<int>(1); // Don't Save; Cancel for the revert
        };
        // A location request is recorded and cancelled by returning an empty choice.
        handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
            asked << QStringLiteral("save location");
            return std::optional<TessUI::Dialogs::FileChoice>();
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

        Tessery::DocumentWindow& window = shownWindow(path);
        const QPointer<Tessery::DocumentWindow> open(&window);
        auto* view = qobject_cast<Tessery::ShotlistOverviewView*>(window.contentView()->detail()->view());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 2; }));
        Tessery::RecordTableView* table = view->table();
        table->showColumn(Model::shotName);
        // Typing "B" into the row keyed 1 gives it the name the other shot has, so storing the
        // name fails with an alert.
        const QModelIndex cell = view->model()->index(*view->model()->rowOfKey(1), Model::shotName);
        ASSERT_NE(ShellTesting::typeIntoCell(*table, cell, QStringLiteral("B")), nullptr);

        testCase.run(*scene, window);
        // Exactly one alert, no question or location request after it, no document left, the
        // window gone and the file byte for byte as saved.
        EXPECT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(asked, QStringList{}) << "the command went on after its document went";
        EXPECT_TRUE(controller->documents().empty());
        EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
        EXPECT_EQ(DocumentTesting::readFile(path), saved);
        DocumentTesting::drainMainThread();
    }
}

} // namespace
