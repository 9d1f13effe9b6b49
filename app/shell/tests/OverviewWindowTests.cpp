/*
 * Tests the shot overview in a document window. They cover undo and redo of a cell edit from the
 * Edit menu, and check that a name left open in a cell is stored before a long operation writes,
 * using temporary triggers that log writes in order. Further tests check that the shot menu acts
 * on the clicked row, and that rows on screen keep their place when rows above them are deleted,
 * both as one run and scattered. The fixture's overview() makes the window, inserts three shots
 * through its queue and waits for the model. shotID and storedNickname use the window it stores,
 * so overview() must be called first.
 */
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/menus/ShotContextMenu.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Model = Tessery::ShotlistOverviewModel;

// The overview of a new window over the shots "A", "B" and "C", once it shows them.
class OverviewWindowTest : public ShellTest {
protected:
    // A missing view throws rather than failing with ASSERT, because this function returns a
    // reference.
    Tessery::ShotlistOverviewView& overview() {
        Tessery::DocumentWindow& window = newWindow();
        m_window = &window;
        window.worker().dbQueue().write([](Platform::Sql::Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0), ('B', 0), ('C', 0)"));
        });
        auto* view = qobject_cast<Tessery::ShotlistOverviewView*>(window.contentView()->detail()->view());
        if (view == nullptr) {
            throw std::runtime_error("the window does not show the overview");
        }
        // The model shows the rows only after reading them, so this waits for all three.
        EXPECT_TRUE(waitUntil([&] { return view->model()->rowCount() == 3; }));
        return *view;
    }

    // Returns -1 when no shot has the name.
    std::int64_t shotID(const QString& name) {
        return m_window->worker()
            .dbQueue()
            .read([&](Platform::Sql::Database& db) {
                return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"),
                                                   {name});
            })
            .value_or(-1);
    }

    // The undo test expects nullopt here for a shot whose nickname is not set.
    std::optional<QString> storedNickname(std::int64_t id) {
        return m_window->worker().dbQueue().read([&](Platform::Sql::Database& db) {
            return db.fetchValue<QString>(QStringLiteral("SELECT nickname FROM shotlist WHERE id = ?"), {id});
        });
    }

    // Null until overview() runs; the helpers dereference it.
    Tessery::DocumentWindow* m_window = nullptr;
};

TEST_F(OverviewWindowTest, aCellEditIsUndoneAndRedoneFromTheWindowsEditMenu) {
    Tessery::ShotlistOverviewView& view = overview();
    QApplication::setActiveWindow(m_window);
    // Undo and redo follow the scene's focused document, so the test waits until that is this
    // window's.
    ASSERT_TRUE(waitUntil([&] { return scene->focusedDocument().status() == &m_window->worker().status(); }));
    auto* undo = m_window->menuBar()->findChild<QAction*>(QStringLiteral("undoAction"));
    auto* redo = m_window->menuBar()->findChild<QAction*>(QStringLiteral("redoAction"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);

    const std::int64_t b = shotID(QStringLiteral("B"));
    // The edit goes through the model's setData, with no editor, and is stored at once.
    ASSERT_TRUE(view.model()->setData(view.model()->index(*view.model()->rowOfKey(b), Model::nickname),
                                      QStringLiteral("Wide")));
    EXPECT_EQ(storedNickname(b), QStringLiteral("Wide"));
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(storedNickname(b), std::nullopt);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(storedNickname(b), QStringLiteral("Wide"));
}

// A name typed into a cell and left open when a long operation's shortcut is pressed is
// stored before the operation takes the database queue, so the window never waits for
// the operation to store it; the name can be undone afterwards.
TEST_F(OverviewWindowTest, aCellBeingEditedIsStoredBeforeALongOperationTakesTheQueue) {
    Platform::assertMainThread();
    Tessery::ShotlistOverviewView& view = overview();
    Tessery::SessionWorker& worker = m_window->worker();
    QTemporaryDir capture;
    QTemporaryDir output;
    // Makes the capture folders A and B with three raw files for the operations to find.
    for (const char* file : {"A/A_0001.IIQ", "A/A_0002.IIQ", "B/B_0001.IIQ"}) {
        ASSERT_TRUE(QDir(capture.path()).mkpath(QFileInfo(QString::fromLatin1(file)).path()));
        DocumentTesting::writeFile(capture.filePath(QString::fromLatin1(file)), "raw");
    }
    // Sets both document folders through member pointers. The capture folder is indexed once
    // before the triggers exist, so those writes are not logged.
    for (const auto& [field, path] : {std::pair{&Keelstone::DocumentSettings::captureFolder, capture.path()},
                                      std::pair{&Keelstone::DocumentSettings::outputFolder, output.path()}}) {
        Keelstone::DocumentSettings::setFolder(field, QUrl::fromLocalFile(path), worker.baseURL(),
                                               worker.dbQueue());
    }
    DocumentTesting::finish(worker.indexing().indexCaptureFolder());
    // Every write in order: the name's, then the operation's.
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        // A TEMP table and triggers, created through the worker's queue, log each kind of write in
        // the order it happens.
        db.execute(QStringLiteral("CREATE TEMP TABLE writeOrder (what TEXT NOT NULL)"));
        db.execute(QStringLiteral("CREATE TEMP TRIGGER renamed AFTER UPDATE OF name ON shotlist "
                                  "BEGIN INSERT INTO writeOrder VALUES ('name'); END"));
        for (const char* table : {"captureFile", "outputFile"}) {
            for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
                // Each trigger's quoted name joins table and change, for example "captureFile
                // INSERT", so all six names differ.
                db.execute(QStringLiteral("CREATE TEMP TRIGGER \"%1 %2\" AFTER %2 ON %1 "
                                          "BEGIN INSERT INTO writeOrder VALUES ('operation'); END")
                               .arg(QString::fromLatin1(table), QString::fromLatin1(change)));
            }
        }
    });
    // Collapses repeated entries. The log name, operation, operation, operation becomes "name,
    // operation". The log is then emptied, which is why this goes through write.
    const auto writes = [&] {
        return worker.dbQueue().write([](Platform::Sql::Database& db) {
            QStringList order;
            for (const QString& what :
                 db.fetchValues<QString>(QStringLiteral("SELECT what FROM writeOrder"))) {
                if (order.isEmpty() || order.back() != what) {
                    order << what;
                }
            }
            db.execute(QStringLiteral("DELETE FROM writeOrder"));
            return order;
        });
    };
    const auto storedName = [&](std::int64_t id) {
        return worker.dbQueue().read([&](Platform::Sql::Database& db) {
            return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shotlist WHERE id = ?"), {id});
        });
    };

    // The new document's guided set-up goes; the shot name column is shown.
    worker.window().setRaised(Tessery::WindowRequest::presentWizard, false);
    view.table()->showColumn(Model::shotName);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    auto* undo = m_window->menuBar()->findChild<QAction*>(QStringLiteral("undoAction"));
    ASSERT_NE(undo, nullptr);
    Tessery::RecordTableView* table = view.table();
    // Each shortcut is Ctrl+Alt with the key. `command` is the object name of its menu action, and
    // the case renames the given shot.
    const struct {
        Qt::Key key;
        const char* command;
        const char* shot;
        const char* typed;
    } cases[] = {
        {Qt::Key_C, "indexCaptureFolder", "A", "A typed"},
        {Qt::Key_O, "indexOutputFolder", "B", "B typed"},
        {Qt::Key_M, "readMetadata", "C", "C typed"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.command);
        auto* command = m_window->menuBar()->findChild<QAction*>(QString::fromLatin1(testCase.command));
        ASSERT_NE(command, nullptr);
        // Waits until the command can run and no sheet from the previous case is still modal.
        ASSERT_TRUE(waitUntil([&] { return command->isEnabled() && !QApplication::activeModalWidget(); }));
        // The closed sheet hands the focus back to the window.
        QApplication::setActiveWindow(m_window);
        // Empties the log so that only this case's writes are compared.
        writes();
        const std::int64_t id = shotID(QString::fromLatin1(testCase.shot));
        const QModelIndex cell = view.model()->index(*view.model()->rowOfKey(id), Model::shotName);
        QLineEdit* editor = ShellTesting::typeIntoCell(*table, cell, QString::fromLatin1(testCase.typed));
        ASSERT_NE(editor, nullptr);

        // No Return: the shortcut, through the window's shortcut map.
        QTest::keyClick(editor, testCase.key, Qt::ControlModifier | Qt::AltModifier);
        // On the shortcut's own turn of the event loop the operation has begun and the
        // editor has stored its name and closed.
        EXPECT_TRUE(worker.window().working());
        // The cell's editor has closed, so its name was stored and not dropped.
        EXPECT_EQ(table->indexWidget(cell), nullptr);

        // The operation may take long on the raw files; the timeout is 20 seconds.
        ASSERT_TRUE(waitUntil([&] { return !worker.window().working(); }, 20000));
        DocumentTesting::drainMainThread();
        // The name was written before any write of the operation, not behind it.
        EXPECT_EQ(writes().join(QStringLiteral(", ")).toStdString(), "name, operation");
        EXPECT_EQ(storedName(id).value_or(QString()).toStdString(), testCase.typed);
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        // Undo restores the original name, which is the shot's letter.
        EXPECT_EQ(storedName(id).value_or(QString()).toStdString(), testCase.shot);
    }
}

TEST_F(OverviewWindowTest, theShotMenuActsOnTheClickedRow) {
    Tessery::ShotlistOverviewView& view = overview();
    // Gives the table room, so each row has an on-screen rectangle to click.
    view.window()->resize(1400, 800);
    Tessery::RecordTableView* table = view.table();
    const auto rowOf = [&](const char* name) {
        return *view.model()->rowOfKey(shotID(QString::fromLatin1(name)));
    };
    // Selects A and C as whole rows; B stays out of the selection.
    for (const char* name : {"A", "C"}) {
        table->selectionModel()->select(view.model()->index(rowOf(name), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    struct Case {
        const char* clicked;
        int selectionCount;
    };
    // A leads the selection by id; the single-shot items must still act on the shot
    // under the mouse, inside the selection or outside it.
    const Case cases[] = {{"C", 2}, {"A", 2}, {"B", 1}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.clicked);
        const QPoint position =
            table->visualRect(view.model()->index(rowOf(test.clicked), Model::shot)).center();
        // The event carries the point both in viewport coordinates and on screen.
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, table->viewport()->mapToGlobal(position));
        QApplication::sendEvent(table->viewport(), &click);
        auto* menu = view.findChild<Tessery::ShotContextMenu*>();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->firstShot());
        EXPECT_EQ(menu->firstShot()->id, shotID(QString::fromLatin1(test.clicked)));
        EXPECT_EQ(menu->selectionCount(), test.selectionCount);
        // The menu is deleted so the next case's findChild finds only the new one.
        delete menu;
    }
}

} // namespace

namespace {

// How rows above the ones on screen go: one run, announced as a removal of rows, or
// scattered in more runs than a delivery announces one by one, applied as one layout
// change.
struct RemovalAbove {
    // Printed by PrintTo and used as the instantiated test's name.
    const char* label;
    // Which of the rows above the first one on screen go.
    bool (*goes)(int row);
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const RemovalAbove& removal, std::ostream* out) {
    *out << removal.label;
}

class OverviewScrollTest : public ShellTest, public ::testing::WithParamInterface<RemovalAbove> {};

TEST_P(OverviewScrollTest, theRowsOnScreenStayWhereTheyAreWhenRowsAboveThemGo) {
    Tessery::DocumentWindow& window = newWindow();
    window.resize(1200, 800);
    window.worker().dbQueue().write([](Platform::Sql::Database& db) {
        // Four hundred shots named S0001 to S0400, padded to four digits.
        for (int shot = 1; shot <= 400; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"),
                       {QStringLiteral("S%1").arg(shot, 4, 10, QLatin1Char('0'))});
        }
    });
    auto* view = qobject_cast<Tessery::ShotlistOverviewView*>(window.contentView()->detail()->view());
    ASSERT_NE(view, nullptr);
    Model* model = view->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 400; }));
    Tessery::RecordTableView* table = view->table();
    // Puts row 200 at the top. Requiring more than 100 rows above it makes sure both removal
    // patterns delete some of them.
    table->scrollTo(model->index(200, 0), QAbstractItemView::PositionAtTop);
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    const int first = table->rowAt(0);
    ASSERT_GT(first, 100);
    // Remembers the shot at the top and its pixel offset, to find it again after the deletes.
    const std::int64_t shown = Model::key(model->row(first));
    const int top = table->rowViewportPosition(first);

    QVariantList gone;
    // Collects the ids of the rows above the top row that go. OneRun takes rows 10 to 29, 20
    // shots. Scattered takes every fifth row, so 40 shots when the top row is 200.
    for (int row = 0; row < first; ++row) {
        if (GetParam().goes(row)) {
            gone << QVariant::fromValue<qlonglong>(Model::key(model->row(row)));
        }
    }
    // All deletes happen in one write, so the model sees them as one change.
    window.worker().dbQueue().write([&](Platform::Sql::Database& db) {
        for (const QVariant& id : gone) {
            db.execute(QStringLiteral("DELETE FROM shotlist WHERE id = ?"), {id.toLongLong()});
        }
    });
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 400 - gone.size(); }));
    const std::optional<int> now = model->rowOfKey(shown);
    ASSERT_TRUE(now.has_value());
    // The same shot must be the top row, at the same pixel offset as before.
    EXPECT_EQ(table->rowAt(0), *now);
    EXPECT_EQ(table->rowViewportPosition(*now), top);
}

// The name generator returns the label, so the tests end in /OneRun and /Scattered.
INSTANTIATE_TEST_SUITE_P(
    Removals, OverviewScrollTest,
    ::testing::Values(RemovalAbove{"OneRun", [](int row) { return row >= 10 && row < 30; }},
                      RemovalAbove{"Scattered", [](int row) { return row % 5 == 0; }}),
    [](const ::testing::TestParamInfo<RemovalAbove>& info) { return std::string(info.param.label); });

} // namespace
