#include "app/document/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/menus/ShotContextMenu.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/Database.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenuBar>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Model = Tessery::ShotlistOverviewModel;

// The overview of a new window over the shots "A", "B" and "C", once it shows them.
class OverviewWindowTest : public ShellTest {
protected:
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
        EXPECT_TRUE(waitUntil([&] { return view->model()->rowCount() == 3; }));
        return *view;
    }

    std::int64_t shotID(const QString& name) {
        return m_window->worker()
            .dbQueue()
            .read([&](Platform::Sql::Database& db) {
                return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"),
                                                   {name});
            })
            .value_or(-1);
    }

    std::optional<QString> storedNickname(std::int64_t id) {
        return m_window->worker().dbQueue().read([&](Platform::Sql::Database& db) {
            return db.fetchValue<QString>(QStringLiteral("SELECT nickname FROM shotlist WHERE id = ?"), {id});
        });
    }

    Tessery::DocumentWindow* m_window = nullptr;
};

TEST_F(OverviewWindowTest, aCellEditIsUndoneAndRedoneFromTheWindowsEditMenu) {
    Tessery::ShotlistOverviewView& view = overview();
    QApplication::setActiveWindow(m_window);
    ASSERT_TRUE(
        waitUntil([&] { return Tessery::FocusedDocument::shared().worker() == &m_window->worker(); }));
    auto* undo = m_window->menuBar()->findChild<QAction*>(QStringLiteral("undoAction"));
    auto* redo = m_window->menuBar()->findChild<QAction*>(QStringLiteral("redoAction"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);

    const std::int64_t b = shotID(QStringLiteral("B"));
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

TEST_F(OverviewWindowTest, theShotMenuActsOnTheClickedRow) {
    Tessery::ShotlistOverviewView& view = overview();
    view.window()->resize(1400, 800);
    Tessery::RecordTableView* table = view.table();
    const auto rowOf = [&](const char* name) {
        return *view.model()->rowOfKey(shotID(QString::fromLatin1(name)));
    };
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
        QContextMenuEvent click(QContextMenuEvent::Mouse, position, table->viewport()->mapToGlobal(position));
        QApplication::sendEvent(table->viewport(), &click);
        auto* menu = view.findChild<Tessery::ShotContextMenu*>();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->firstShot());
        EXPECT_EQ(menu->firstShot()->id, shotID(QString::fromLatin1(test.clicked)));
        EXPECT_EQ(menu->selectionCount(), test.selectionCount);
        delete menu;
    }
}

} // namespace
