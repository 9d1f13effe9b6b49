// A document whose patterns the user changed in the settings sheet, saved and opened
// again through the real window: its File menu, the real save dialog and the list's
// context menu, so a refusal is caught where the user meets it.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/SaveDialogUser.h"
#include "app/shell/tests/ShellFixture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

using ShellTesting::SaveDialogUser;
using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;
using TessUI::Dialogs::FileChoice;
using TessUI::Dialogs::FileRequest;

class PatternDocumentTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // Looks the action up by object name anywhere under the window's menu bar; a missing one
    // records a non-fatal failure naming it and still returns null.
    static QAction* menuItem(Tessery::DocumentWindow& window, const char* name) {
        auto* item = window.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

    // Reads through the worker's database queue, so it sees what the worker has written so far;
    // ordering by id keeps creation order, which lets the test compare against the seeded list
    // followed by the new patterns.
    static QStringList outputPatterns(Tessery::SessionWorker& worker) {
        return worker.dbQueue().read([](Platform::Sql::Database& db) {
            QStringList names;
            for (const QString& name : db.fetchValues<QString>(
                     QStringLiteral("SELECT name FROM matchingPattern WHERE isOutput = 1 ORDER BY id"))) {
                names << name;
            }
            return names;
        });
    }

    // Opens the list's context menu on the item named `text` as a right click does and
    // picks the item `action` in it.
    static void pickFromContextMenu(QListWidget& list, const QString& text, const QString& action) {
        // Exactly one matching item is required, because the click point is taken from that item's
        // rectangle.
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        bool picked = false;
        // `picked` is checked as soon as the emit returns, so this zero-delay timer has to fire
        // inside the event loop the context menu runs while it is open.
        QTimer::singleShot(0, &list, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            auto* item = menu->findChild<QAction*>(action);
            ASSERT_NE(item, nullptr);
            picked = true;
            // The menu is closed before the action runs, so its loop can end once this slot
            // returns.
            menu->close();
            item->trigger();
        });
        // Emitting the signal stands in for a right click: the point is the item's centre in the
        // list's viewport coordinates, and no mouse event is sent.
        emit list.customContextMenuRequested(list.visualItemRect(found.front()).center());
        EXPECT_TRUE(picked);
    }
};

// Adding an output pattern made its view outputCount_<id>, and opening the saved file
// refused it as a newer version's: the user was locked out of their own shoot.
TEST_F(PatternDocumentTest, PatternsAddedAndDuplicatedInTheSettingsSheetOpenAgainFromTheFileMenu) {
    // Removed first so a file left by an earlier run can't meet the save dialog, and removed again
    // at the end.
    const QString path = QDir::home().filePath(QStringLiteral("Patterns Shoot.shotlist"));
    QFile::remove(path);
    std::vector<Alert> alerts;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    // Every Open the window asks for is answered with this path and the first filter offered.
    handlers.openFile = [&](QWidget*, const FileRequest& request) {
        return std::optional<FileChoice>(FileChoice{path, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

    {
        Tessery::DocumentWindow& window = newWindow();
        Tessery::SessionWorker& worker = window.worker();
        const QStringList seeded = outputPatterns(worker);
        menuItem(window, "sessionSettings")->trigger();
        QDialog* sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
        ASSERT_NE(sheet, nullptr);
        auto* add = sheet->findChild<QAbstractButton*>(QStringLiteral("add_pattern_button"));
        ASSERT_NE(add, nullptr);
        // The worker writes "New Pattern" on its own queue, so the test waits for it in the
        // database and then again for the list to show it, since the context menu needs that item.
        add->click();
        ASSERT_TRUE(
            waitUntil([&] { return outputPatterns(worker).contains(QStringLiteral("New Pattern")); }));
        auto* list = sheet->findChild<QListWidget*>(QStringLiteral("document_settings_list"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitUntil(
            [&] { return !list->findItems(QStringLiteral("New Pattern"), Qt::MatchExactly).empty(); }));
        ASSERT_NO_FATAL_FAILURE(
            pickFromContextMenu(*list, QStringLiteral("New Pattern"), QStringLiteral("duplicate_pattern")));
        ASSERT_TRUE(
            waitUntil([&] { return outputPatterns(worker).contains(QStringLiteral("New Pattern 1")); }));
        // The sheet is closed and the main thread drained before saving, so no queued work from
        // the sheet is left over when Save runs.
        auto* close = sheet->findChild<QAbstractButton*>(QStringLiteral("close_settings_button"));
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(
            waitUntil([&] { return window.sheets()->sheet(QStringLiteral("settings_sheet")) == nullptr; }));
        DocumentTesting::drainMainThread();

        // Answers the real save dialog with the name "Patterns Shoot"; `dialogs` must come to
        // exactly one.
        SaveDialogUser user(QStringLiteral("Patterns Shoot"), true);
        menuItem(window, "file_save")->trigger();
        ASSERT_EQ(user.dialogs, 1);
        ASSERT_TRUE(waitUntil([&] { return !window.document()->isEdited(); }));
        // "New Pattern 1" is the name the duplicate of "New Pattern" is given.
        EXPECT_EQ(outputPatterns(worker), seeded + QStringList({"New Pattern", "New Pattern 1"}));
        window.close();
        // Waiting until no window is left means the open below starts from the file alone, not
        // from a window that still holds the document.
        ASSERT_TRUE(waitUntil([&] { return scene->windows().empty(); }));
    }

    // A fresh window carries the File menu; once two windows exist, the opened one is whichever
    // isn't this window.
    Tessery::DocumentWindow& other = newWindow();
    menuItem(other, "file_open")->trigger();
    ASSERT_TRUE(waitUntil([&] { return scene->windows().size() == 2; }));
    Tessery::DocumentWindow* opened = nullptr;
    for (Tessery::DocumentWindow* window : scene->windows()) {
        if (window != &other) {
            opened = window;
        }
    }
    ASSERT_NE(opened, nullptr);
    // The message runs only when the check fails, that is when `alerts` isn't empty, so `front()`
    // always has an element.
    EXPECT_TRUE(alerts.empty()) << alerts.front().failureReason.toStdString();
    EXPECT_EQ(opened->document()->fileURL(), path);
    const QStringList patterns = outputPatterns(opened->worker());
    EXPECT_TRUE(patterns.contains(QStringLiteral("New Pattern")));
    EXPECT_TRUE(patterns.contains(QStringLiteral("New Pattern 1")));
    QFile::remove(path);
}

} // namespace
