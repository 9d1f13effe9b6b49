/*
 * Tests that drive document windows through the shell fixture's scene, controller, defaults and
 * folder, and check what the user would see. Navigation is set on each window's worker, and the
 * sidebar rows, detail view, inspector and title follow it. Each window is built in turns after it
 * first shows, so several tests check what exists before and after `isWhole()`. Worker reports
 * reach the window's presenter, and the scene's teardown releases every window and worker. Results
 * that arrive later from the worker or the database are polled with `ShellTesting::waitUntil`.
 * Dialogs are replaced by `ScopedDialogOverride` handlers for the test's scope, so no modal dialog
 * blocks a test.
 */
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/DocumentToolbar.h"
#include "app/shell/InformationWindow.h"
#include "app/shell/SidebarBadgeDelegate.h"
#include "app/shell/SidebarSectionList.h"
#include "app/shell/WindowFailures.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/inspector/ShotInspector.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/status/ShotlistHUD.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QToolButton>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using ShellTesting::ShellTest;
using Tessery::ContentViewSelection;
using Kind = ContentViewSelection::Kind;

// A blank document opens exactly one visible window. Its title carries Qt's `[*]` placeholder for
// the modified marker, and its minimum size is 1000 × 600.
TEST_F(ShellTest, aNewDocumentOpensOneWindowWithTheFourFixedRowsOnTheOverview) {
    Tessery::DocumentWindow& window = newWindow();
    EXPECT_EQ(scene->windows().size(), 1U);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.minimumSize(), QSize(1000, 600));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));

    // The labels are read in row order, so the check below fixes both the four names and their
    // order.
    Tessery::SidebarSectionList* rows = window.contentView()->sections();
    QStringList labels;
    for (int row = 0; row < rows->count(); ++row) {
        labels << rows->item(row)->text();
    }
    EXPECT_EQ(labels, (QStringList{"Shotlist Overview", "All Files", "Unassigned Files", "Missing Output"}));
    // On opening, exactly one row is selected, and it is the overview.
    ASSERT_EQ(rows->selectedItems().size(), 1);
    EXPECT_EQ(rows->selectedItems().front()->text(), QStringLiteral("Shotlist Overview"));
    // The two file rows carry their counts; the other two carry none.
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        // The counts come from the worker later, hence the wait. A new empty document counts "0"
        // unassigned and "0" missing output files.
        return rows->rowFor(Kind::unassigned)->data(Tessery::SidebarBadgeDelegate::BadgeRole).toString() ==
                   "0" &&
               rows->rowFor(Kind::missingOutput)->data(Tessery::SidebarBadgeDelegate::BadgeRole).toString() ==
                   "0";
    }));
    // The overview row has no badge value at all (an invalid QVariant), which is not the same as
    // an empty string.
    EXPECT_FALSE(rows->rowFor(Kind::overview)->data(Tessery::SidebarBadgeDelegate::BadgeRole).isValid());

    // Detail views are told apart by their objectName; the new window starts on the overview's
    // view with the inspector shown.
    EXPECT_EQ(window.contentView()->detail()->view()->objectName(), QStringLiteral("shotlist_overview"));
    EXPECT_TRUE(window.contentView()->inspectorPresented());
    EXPECT_TRUE(window.contentView()->inspector()->isVisible());

    QStringList items;
    // Toolbar items are the actions whose objectName ends in "_item". `chopped(5)` drops that
    // suffix, so "OpenWizard_item" gives "OpenWizard", and a QToolButton with that bare name must
    // exist too.
    for (const QAction* action : window.toolbar()->actions()) {
        if (action->objectName().endsWith(QStringLiteral("_item"))) {
            items << action->objectName().chopped(5);
            EXPECT_NE(window.toolbar()->findChild<QToolButton*>(items.back()), nullptr);
        }
    }
    // Both the set and the order of the four items are fixed.
    EXPECT_EQ(items, (QStringList{"OpenWizard", "IndexCapture", "IndexOutput", "ReadMetadata"}));
    // The sidebar, detail and inspector columns keep minimum widths of 220, 400 and 200.
    EXPECT_EQ(window.contentView()->sidebar()->minimumWidth(), 220);
    EXPECT_EQ(window.contentView()->detail()->minimumWidth(), 400);
    EXPECT_EQ(window.contentView()->inspector()->minimumWidth(), 200);
}

// One navigation target, the objectName its detail view must have, and the sidebar row expected to
// be selected for it.
struct SelectionCase {
    ContentViewSelection selection;
    const char* view;
    // The fixed row that shows as selected, or none for a shot.
    std::optional<Kind> row;
};

// Each case is checked directly after it is set, with no wait, so switching the view and the row
// selection must happen synchronously.
TEST_F(ShellTest, eachSelectionShowsItsDetailViewAndTheRowsFollow) {
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SessionWorker& worker = window.worker();
    Tessery::ContentView* content = window.contentView();
    // Statistics and a shot have no row among the four fixed ones, so for them the list must end
    // with nothing selected. Each case also moves away from a different view than the one before.
    const SelectionCase cases[] = {
        {ContentViewSelection::section(Kind::unassigned), "unassigned_files", Kind::unassigned},
        {ContentViewSelection::section(Kind::missingOutput), "missing_output_files", Kind::missingOutput},
        {ContentViewSelection::shot(7), "shot_files", std::nullopt},
        {ContentViewSelection::section(Kind::allCaptureFiles), "all_capture_files", Kind::allCaptureFiles},
        {ContentViewSelection::section(Kind::statistics), "statistics", std::nullopt},
        {ContentViewSelection::section(Kind::overview), "shotlist_overview", Kind::overview},
    };
    for (const SelectionCase& example : cases) {
        SCOPED_TRACE(example.view);
        worker.window().setNavigation(example.selection);
        EXPECT_EQ(content->detail()->view()->objectName(), QString::fromLatin1(example.view));
        const QList<QListWidgetItem*> selected = content->sections()->selectedItems();
        // With a row expected, exactly that row is selected; otherwise the selection is cleared
        // rather than left on the previous row.
        if (example.row) {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.front(), content->sections()->rowFor(*example.row));
        } else {
            EXPECT_TRUE(selected.isEmpty());
        }
    }

    // Another shot builds a fresh view; the same shot keeps it.
    worker.window().setNavigation(ContentViewSelection::shot(1));
    // The widget pointer is kept only to compare identity; it is not dereferenced after the view
    // may have been replaced.
    const QWidget* first = content->detail()->view();
    worker.window().setNavigation(ContentViewSelection::shot(1));
    EXPECT_EQ(content->detail()->view(), first);
    worker.window().setNavigation(ContentViewSelection::shot(2));
    EXPECT_NE(content->detail()->view(), first);

    // Choosing a row sets the worker's navigation.
    content->sections()->rowFor(Kind::missingOutput)->setSelected(true);
    // Selecting a row in the list writes the worker's navigation back at once, so the two
    // directions stay in step.
    EXPECT_EQ(worker.window().navigation(), ContentViewSelection::section(Kind::missingOutput));
}

// The button's text stays "Show Inspector" in both states; only its tooltip names what a trigger
// would do next.
TEST_F(ShellTest, theInspectorButtonAndTheViewMenuShowAndHideTheInspector) {
    Tessery::DocumentWindow& window = newWindow();
    Tessery::ContentView* content = window.contentView();
    QAction* button = content->inspectorAction();
    EXPECT_EQ(button->text(), QStringLiteral("Show Inspector"));
    // The inspector starts shown, so this first trigger hides it.
    button->trigger();
    EXPECT_FALSE(content->inspectorPresented());
    EXPECT_FALSE(content->inspector()->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Show Inspector"));

    // The View menu's item is found by objectName in the menu bar. Triggering it must update the
    // same shared state as the button, which is why the button's tooltip changes too.
    auto* menuItem = window.menuBar()->findChild<QAction*>(QStringLiteral("view_toggle_inspector"));
    ASSERT_NE(menuItem, nullptr);
    menuItem->trigger();
    EXPECT_TRUE(content->inspectorPresented());
    EXPECT_TRUE(content->inspector()->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Hide Inspector"));
}

// A window opened from the menu shows before its sidebar, detail view, inspector and
// toolbar are filled, each in a turn of its own; what is asked of it meanwhile holds once
// it is whole, and a piece asked for is made at once.
TEST_F(ShellTest, aWindowStillBeingMadeKeepsWhatIsAskedOfItMeanwhile) {
    // The saved document must hold a shot with id 2, because the name looked up below must not be
    // empty.
    Tessery::DocumentWindow& front = frontWindow();
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 2);
    TessUI::Dialogs::Handlers handlers;
    // Answers every open request with the saved path and the first filter offered, so "file_open"
    // proceeds without a dialog.
    handlers.openFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        return std::optional<TessUI::Dialogs::FileChoice>(
            TessUI::Dialogs::FileChoice{path, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // The lambda uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void.
    const auto item = [](Tessery::DocumentWindow& window, const char* name) {
        auto* action = window.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    };
    item(front, "file_open")->trigger();
    // Opening adds a second window at the back of the scene's list.
    ASSERT_EQ(scene->windows().size(), 2U);
    Tessery::DocumentWindow& window = *scene->windows().back();
    Tessery::ContentView* content = window.contentView();
    EXPECT_TRUE(window.isVisible());
    // Straight after opening, the window is visible but none of its pieces exist yet: no shot
    // tree, no section list, no detail view and no shot inspector.
    EXPECT_FALSE(window.isWhole());
    EXPECT_EQ(window.findChild<Tessery::SidebarShotTree*>(), nullptr);
    EXPECT_EQ(window.findChild<Tessery::SidebarSectionList*>(), nullptr);
    EXPECT_FALSE(content->detail()->hasView());
    EXPECT_EQ(window.findChild<Tessery::ShotInspector*>(), nullptr);

    // A shot chosen and the sidebar, inspector and toolbar hidden, before any is filled.
    window.worker().window().setNavigation(ContentViewSelection::shot(2));
    item(window, "view_toggle_sidebar")->trigger();
    item(window, "view_toggle_inspector")->trigger();
    item(window, "view_toggle_toolbar")->trigger();
    // The sidebar's rows, asked for, are there at once.
    ASSERT_NE(content->sections(), nullptr);
    // Calling `sections()` above built the sidebar's pieces on demand, and the shot tree came with
    // the section list.
    EXPECT_NE(window.findChild<Tessery::SidebarShotTree*>(), nullptr);
    // Once the window is whole, the toggles made while it was unfinished still hold. Building a
    // piece later must not reset it to shown.
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return window.isWhole(); }));
    EXPECT_FALSE(content->sidebarPresented());
    EXPECT_FALSE(content->sidebar()->isVisible());
    EXPECT_FALSE(content->inspectorPresented());
    EXPECT_FALSE(content->inspector()->isVisible());
    EXPECT_FALSE(window.toolbar()->isVisible());
    // The toolbar receives its four items even while it is hidden.
    QStringList items;
    for (const QAction* action : window.toolbar()->actions()) {
        if (action->objectName().endsWith(QStringLiteral("_item"))) {
            items << action->objectName().chopped(5);
        }
    }
    EXPECT_EQ(items, (QStringList{"OpenWizard", "IndexCapture", "IndexOutput", "ReadMetadata"}));

    // A second trigger of each toggle shows the piece again, which proves the hidden state was
    // real and not just skipped.
    item(window, "view_toggle_sidebar")->trigger();
    item(window, "view_toggle_inspector")->trigger();
    item(window, "view_toggle_toolbar")->trigger();
    EXPECT_TRUE(content->sidebar()->isVisible());
    EXPECT_TRUE(content->inspector()->isVisible());
    EXPECT_TRUE(window.toolbar()->isVisible());
    // The detail view and the inspector made after the shot was chosen show that shot,
    // and the window's title names it.
    const QString name = window.worker().dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shotlist WHERE id = 2"))
            .value_or(QString());
    });
    ASSERT_FALSE(name.isEmpty());
    // The detail view was built after the shot was chosen and still opens on that shot.
    EXPECT_EQ(content->detail()->view()->objectName(), QStringLiteral("shot_files"));
    // The title gains " — " and the shot's name once the worker delivers it, hence the wait.
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        return window.windowTitle().endsWith(QStringLiteral(" — ") + name);
    })) << window.windowTitle().toStdString();
    // Exactly one ShotInspector exists, so the on-demand build and the later fill did not make
    // two.
    ASSERT_EQ(window.findChildren<Tessery::ShotInspector*>().size(), 1);
    auto* field = content->inspector()->findChild<QLineEdit*>(QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    // The inspector's name field fills asynchronously with the same name as the title.
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return field->text() == name; }));
    EXPECT_TRUE(field->isVisible());
}

// What a shown window's first paint finds made of it, as the user first sees it.
class FirstPaint : public QObject {
public:
    // Must be installed after the window is shown but before the event loop delivers its first
    // paint. Otherwise what it records is a later state.
    explicit FirstPaint(Tessery::DocumentWindow& window)
        : m_window(window) {
        window.installEventFilter(this);
    }
    bool painted() const { return m_painted; }
    // The pieces made by then: the sidebar's rows, the detail view, the inspector.
    int pieces() const { return m_pieces; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Paint event on the window itself is recorded; later paints and events for
        // children pass through untouched.
        if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Each bool adds 0 or 1, so the count runs from 0 to 3, for example 1 when only the
            // inspector was built by then.
            m_pieces = int(m_window.findChild<Tessery::SidebarSectionList*>() != nullptr) +
                       int(m_window.contentView()->detail()->hasView()) +
                       int(m_window.findChild<Tessery::ShotInspector*>() != nullptr);
        }
        // Returning false lets the paint go ahead, so observing does not change what is drawn.
        return false;
    }

private:
    Tessery::DocumentWindow& m_window;
    // Stays false if the window never painted, which the first test checks through `painted()`.
    bool m_painted = false;
    int m_pieces = 0;
};

// A window shows itself first, its columns still empty, and fills them in the turns that
// follow its first paint; one it has not painted yet still makes a piece asked of it.
TEST_F(ShellTest, aWindowPaintsItselfBeforeItFillsItsColumns) {
    // The window comes straight from the scene so the filter can be attached before control
    // returns to the event loop.
    Tessery::DocumentWindow* window = scene->newDocument();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    const FirstPaint first(*window);
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return window->isWhole(); }));
    EXPECT_TRUE(first.painted());
    // At the first paint nothing had been filled yet; the filling happened only in later turns.
    EXPECT_EQ(first.pieces(), 0);

    Tessery::DocumentWindow* second = scene->newDocument();
    ASSERT_NE(second, nullptr);
    const FirstPaint secondPaint(*second);
    // Asking `inspector()` builds the inspector at once, before the first paint, so that paint
    // finds exactly one piece.
    EXPECT_NE(second->contentView()->inspector()->findChild<Tessery::ShotInspector*>(), nullptr);
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return second->isWhole(); }));
    EXPECT_EQ(secondPaint.pieces(), 1);
}

// Badges start prominent. The `showFileCountBadges` default reaches the rows asynchronously in
// both directions, hence the waits.
TEST_F(ShellTest, badgeProminenceFollowsTheSetting) {
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SidebarSectionList* rows = window.contentView()->sections();
    EXPECT_TRUE(rows->badgesProminent());
    defaults->setValue(Tessery::DefaultsKey::showFileCountBadges, false);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return !rows->badgesProminent(); }));
    defaults->setValue(Tessery::DefaultsKey::showFileCountBadges, true);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return rows->badgesProminent(); }));
}

// The window's one voice is handed to its views and reached by the shell through the
// window; no search among the window's children finds it.
TEST_F(ShellTest, theWindowHoldsItsPresenterAsNoChildOfItsOwn) {
    // The window's presenter is handed to its views through `context()`, and the shell finds it
    // from the content view through `WindowFailures`. It is not a QObject child of the window, so
    // `findChild` must return null.
    Tessery::DocumentWindow& window = newWindow();
    ASSERT_NE(window.presenter(), nullptr);
    EXPECT_EQ(window.context().presenter, window.presenter());
    EXPECT_EQ(window.findChild<Tessery::FailurePresenter*>(), nullptr);
    EXPECT_EQ(Tessery::WindowFailures::presenterOf(window.contentView()), window.presenter());
}

// The focused document follows whichever window Qt makes active, matched through the worker's
// status object, and the controller's current document follows too.
TEST_F(ShellTest, theActiveWindowIsTheFocusedDocumentUntilItCloses) {
    Tessery::DocumentWindow& first = newWindow();
    Tessery::DocumentWindow& second = newWindow();
    ASSERT_EQ(scene->windows().size(), 2U);
    QApplication::setActiveWindow(&first);
    EXPECT_TRUE(ShellTesting::waitUntil(
        [&] { return scene->focusedDocument().status() == &first.worker().status(); }));
    QApplication::setActiveWindow(&second);
    EXPECT_TRUE(ShellTesting::waitUntil(
        [&] { return scene->focusedDocument().status() == &second.worker().status(); }));
    EXPECT_EQ(controller->currentDocument(), second.document());

    TessUI::Dialogs::Handlers handlers;
    // Every question is answered with 1, which lets `close()` succeed here.
    handlers.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(1); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    EXPECT_TRUE(second.close());
    // The focused document is cleared synchronously on close, before the scene drops the window on
    // a later turn.
    EXPECT_EQ(scene->focusedDocument().status(), nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return scene->windows().size() == 1U; }));
}

// The scene goes with every window it opened, and each window with its document's worker
// and the watcher of its capture folder, also after one of them closed: none is left to
// watch, write and warn after the application has gone.
TEST_F(ShellTest, theSceneTakesEveryWindowAndItsWatcherWithIt) {
    // A window closed goes on a later turn of the event loop; here at once, so that the
    // windows go in the same order on every run.
    const auto deleteClosedWindows = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    std::vector<QString> paths;
    for (const QString& name : {QStringLiteral("Closed"), QStringLiteral("One"), QStringLiteral("Two")}) {
        // Each shoot is saved with a capture folder of its own under the fixture's folder, so each
        // window gets a watcher to release.
        paths.push_back(savedShoot(name + QStringLiteral(".shotlist"), folder.filePath(name)));
    }
    // Flushes any deletions already posted before the windows below start to be tracked.
    deleteClosedWindows();
    std::vector<QPointer<Tessery::DocumentWindow>> windows;
    // Weak pointers do not keep the workers alive, so `expired()` later shows that every owner let
    // go.
    std::vector<std::weak_ptr<Tessery::SessionWorker>> workers;
    for (const QString& path : paths) {
        Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
        ASSERT_NE(window, nullptr);
        // Waits until the capture folder's watcher has a coordinator, so every window is really
        // watching before teardown starts.
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] { return window->worker().monitor().watch().coordinator() != nullptr; }));
        windows.emplace_back(window);
        workers.push_back(window->document()->worker());
    }
    // The first window is closed and deleted before teardown, so the check below also covers a
    // window that went early.
    ASSERT_TRUE(windows.front()->close());
    deleteClosedWindows();
    ASSERT_TRUE(windows.front().isNull());

    // Destroying the scene and discarding each remaining document, then draining the main thread,
    // must leave no window and no worker alive.
    scene.reset();
    for (Platform::Document* document : controller->documents()) {
        controller->discard(*document);
    }
    DocumentTesting::drainMainThread();
    for (std::size_t index = 0; index < windows.size(); ++index) {
        EXPECT_TRUE(windows[index].isNull()) << index;
        EXPECT_TRUE(workers[index].expired()) << index;
    }
}

} // namespace

namespace {

// The menu item carries Ctrl+Alt+S. Triggering it twice must reuse the open information window
// rather than add a second.
TEST_F(ShellTest, theInformationShortcutOpensOneWindowForTheFrontDocument) {
    Tessery::DocumentWindow& window = newWindow();
    auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("window_shotlist_information"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    item->trigger();
    item->trigger();
    const std::vector<Tessery::InformationWindow*> opened = scene->informationWindows();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front()->isVisible());
    EXPECT_EQ(opened.front()->windowTitle(), QStringLiteral("Shotlist Information"));
    EXPECT_NE(opened.front()->findChild<QWidget*>(QStringLiteral("shotlist_information")), nullptr);
}

// The alert is checked right after the emit without waiting, so a worker warning reaches the
// presenter synchronously.
TEST_F(ShellTest, anOperationsWarningReachesTheUser) {
    Tessery::DocumentWindow& window = newWindow();
    std::vector<QString> alerts;
    // Only `showAlert` is overridden, through a designated initializer; the alert's description
    // must be the warning's message unchanged.
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts.push_back(alert.description);
        }});
    const QString message = QStringLiteral("Folders that could not be read were left out of the index: /x.");
    emit window.worker().operationWarning(message);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], message);
}

// The window alone remembers what it told. What the worker reports again without being
// asked (a comparison's finding, an operation's outcome) is told once, until its source is
// asked anew; what the user asked for is answered every time it fails.
TEST_F(ShellTest, theWindowTellsAReportOnceAndARequestEveryTime) {
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SessionWorker& worker = window.worker();
    QStringList alerts;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts << alert.description; }});
    // The exception passed with each request stands for the failure the user's request met.
    const std::exception_ptr refused =
        std::make_exception_ptr(std::runtime_error("The disk refused the write."));
    using Report = std::function<void(const QString&)>;
    // The three ways a message can reach the window: reported unasked, reported as passed (which
    // lets its source be asked anew), and answered to a request.
    const Report reported = [&](const QString& message) { worker.warnUser(message, QStringLiteral("Why.")); };
    const Report askedAnew = [&](const QString& message) { worker.warningPassed(message); };
    const Report askedFor = [&](const QString& message) {
        worker.edits().warnings().warnUserAsked(message, refused);
    };
    struct Case {
        const char* name;
        std::vector<Report> reports;
        qsizetype told;
    };
    // Worked counts: two reports tell once, and a pass between them allows a second telling (2).
    // Two requests are told twice. A report after a request is not told again, so the total stays
    // 1.
    const std::vector<Case> cases{
        {"reported twice", {reported, reported}, 1},
        {"reported, asked anew, reported", {reported, askedAnew, reported}, 2},
        {"asked for twice", {askedFor, askedFor}, 2},
        {"asked for, then reported", {askedFor, reported}, 1},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        // Alerts pile up across cases, so each case uses its own message, for example "reported
        // twice did not happen.", and counts only that message.
        const QString message = QStringLiteral("%1 did not happen.").arg(QLatin1String(example.name));
        // Fresh spies per case; each report, of whichever kind, ends in exactly one of these two
        // signals, so their total marks when every report has been handled.
        QSignalSpy warned(&worker, &Tessery::SessionWorker::operationWarning);
        QSignalSpy withdrawn(&worker, &Tessery::SessionWorker::operationWarningWithdrawn);
        for (const Report& report : example.reports) {
            report(message);
        }
        ASSERT_TRUE(ShellTesting::waitUntil([&] {
            return static_cast<std::size_t>(warned.count() + withdrawn.count()) == example.reports.size();
        }));
        // On failure, every alert so far is printed joined by "|".
        EXPECT_EQ(alerts.count(message), example.told) << alerts.join(u'|').toStdString();
    }
}

// The shown shot's name follows the document's name in the title bar, and goes when
// another view is shown.
TEST_F(ShellTest, theShownShotsNameIsTheWindowsSubtitle) {
    // The subtitle is the shown shot's name, read from the database and followed when it changes
    // there.
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SessionWorker& worker = window.worker();
    const std::int64_t id = worker.dbQueue().write([](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Hero', 0)"));
        return db.lastInsertedRowID();
    });
    worker.window().setNavigation(ContentViewSelection::shot(id));
    // The document's title keeps its `[*]` placeholder ahead of the " — " separator.
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.windowTitle() == "Untitled[*] — Hero"; }))
        << window.windowTitle().toStdString();
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        // The update has no WHERE clause, but the only shot is the one inserted above, so that
        // shot is the one renamed.
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Hero Front'"));
    });
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.windowTitle() == "Untitled[*] — Hero Front"; }))
        << window.windowTitle().toStdString();
    // Switching to a section drops the subtitle synchronously, with no wait.
    for (const Kind kind : {Kind::missingOutput, Kind::overview}) {
        worker.window().setNavigation(ContentViewSelection::section(kind));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled[*]"));
    }
}

// The ideal 1500 × 1000 where the screen has room for it with the window's frame, else
// what its available area holds, never below the minimum.
TEST_F(ShellTest, aNewWindowFitsTheScreensAvailableArea) {
    Tessery::DocumentWindow& window = newWindow();
    const QSize available = window.screen()->availableGeometry().size();
    // The frame the platform draws around the window is inside the area too.
    const QSize frame = window.frameGeometry().size() - window.size();
    // Worked example: an available area of 1440 × 900 with a 0 × 30 frame gives 1440 × 870. On 800
    // × 500 the result is raised to the minimum, 1000 × 600.
    const QSize fitting = QSize(1500, 1000).boundedTo(available - frame).expandedTo(QSize(1000, 600));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.size() == fitting; }))
        << window.width() << "x" << window.height() << " in " << available.width() << "x"
        << available.height();
}

// At the ideal width with the inspector shown, the inspector's first heading sits
// inside its column and every column of a shot's files is in view.
TEST_F(ShellTest, atTheIdealSizeNothingIsCutAtTheEdges) {
    // Resized to the ideal size and shown again so the layout runs at that size.
    Tessery::DocumentWindow& window = newWindow();
    window.resize(1500, 1000);
    window.show();
    auto* heading = window.contentView()->inspector()->findChild<QWidget*>(QStringLiteral("header"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return heading->isVisible(); }));
    // A y above 0 means the heading starts below the top edge of the inspector rather than being
    // cut at it.
    EXPECT_GT(heading->mapTo(window.contentView()->inspector(), QPoint()).y(), 0);

    Tessery::SessionWorker& worker = window.worker();
    const std::int64_t id = worker.dbQueue().write([](Platform::Sql::Database& db) {
        // A matching pattern and a shot are created in one write, so the shot's table later gains
        // the pattern's column.
        Keelstone::MatchingPattern::create(QStringLiteral("Web JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Hero', 0)"));
        return db.lastInsertedRowID();
    });
    worker.window().setNavigation(ContentViewSelection::shot(id));
    auto* table =
        window.contentView()->detail()->view()->findChild<QTableView*>(QStringLiteral("shotFilesTable"));
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    // Scans visual positions from the right and returns the logical index of the rightmost column
    // not hidden, or -1 if every column is hidden.
    const auto lastShown = [&] {
        for (int visual = header->count() - 1; visual >= 0; --visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual))) {
                return header->logicalIndex(visual);
            }
        }
        return -1;
    };
    // The output pattern's column comes with the patterns' delivery.
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return header->count() > 9; }));
    const auto inView = [&] {
        const int last = lastShown();
        // The rightmost shown column must end within the viewport's width, so no horizontal scroll
        // is needed to see it.
        return last >= 0 && header->sectionViewportPosition(last) + header->sectionSize(last) <=
                                table->viewport()->width();
    };
    EXPECT_TRUE(ShellTesting::waitUntil(inView))
        << "columns " << header->length() << " wide in a view " << table->viewport()->width() << " wide";
}

// The information window is the document's, not its window's: it stays when the
// document window closes and keeps the last counts, in figures of equal width.
TEST_F(ShellTest, theInformationWindowKeepsTheLastCountsAfterItsDocumentWindowCloses) {
    Tessery::DocumentWindow& window = newWindow();
    // Five shots with differing status values are inserted so that the six figures differ from a
    // fresh document's.
    window.worker().dbQueue().write([](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0), ('B', 0), ('C', 0), "
                                  "('D', 1), ('E', 1025)"));
    });
    window.menuBar()->findChild<QAction*>(QStringLiteral("window_shotlist_information"))->trigger();
    ASSERT_EQ(scene->informationWindows().size(), 1u);
    // QPointer nulls itself if the information window is deleted, which is how its survival is
    // checked after the close.
    const QPointer<Tessery::InformationWindow> information = scene->informationWindows().front();
    auto* hud = information->findChild<Tessery::ShotlistHUD*>(QStringLiteral("shotlist_information"));
    ASSERT_NE(hud, nullptr);
    // The figures are compared as strings and in order.
    const QStringList counts{"4", "3", "1", "1", "0", "0"};
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return hud->figures() == counts; }))
        << hud->figures().join(' ').toStdString();

    TessUI::Dialogs::Handlers handlers;
    handlers.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(1); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // The document window's close is answered with 1 through the dialog override, and the scene
    // must then hold no windows.
    ASSERT_TRUE(window.close());
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return scene->windows().empty(); }));
    DocumentTesting::drainMainThread();
    ASSERT_FALSE(information.isNull());
    EXPECT_TRUE(information->isVisible());
    // After the document window is gone, the figures are the last ones delivered, not cleared.
    EXPECT_EQ(hud->figures(), counts);

    // Six labels named "count" hold the six figures.
    const QList<QLabel*> figures = hud->findChildren<QLabel*>(QStringLiteral("count"));
    EXPECT_EQ(figures.size(), 6);
    for (const QLabel* figure : figures) {
        const QFontMetricsF metrics(figure->font());
        // Every digit must advance as far as '0' in each label's font, so counts stay lined up as
        // they change.
        for (const QChar digit : QStringLiteral("123456789")) {
            EXPECT_EQ(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('0')))
                << figure->font().family().toStdString() << " " << QString(digit).toStdString();
        }
    }
}

} // namespace
