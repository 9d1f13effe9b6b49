// A saved document with a text of a few MB in one shot's row, opened in the real window:
// every shot shows, the cells and the inspector show the text's start, no edit in the
// window can write that start over the whole text, and a save keeps it byte for byte.
#include "app/data/AppDefaults.h"
#include "app/data/queries/ShownText.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QApplication>
#include <QTest>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Model = Tessery::ShotlistOverviewModel;
using Tessery::ShownText::shownCharacters;

// About 2.6 million characters, some of them two bytes long in UTF-8.
const QString longNickname = QStringLiteral("Nickname – ü ").repeated(200000) + QStringLiteral("end");

class LongTextWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
        const QString path = savedDocument(QStringLiteral("Long.shotlist"));
        Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
        document.write([](Platform::Sql::Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0), ('B', 0), ('C', 0)"));
            db.execute(QStringLiteral("INSERT INTO shotlist (name, nickname, status) VALUES ('Long', ?, 0)"),
                       {longNickname});
        });
        window = scene->openPath(path, nullptr);
        ASSERT_NE(window, nullptr);
        overview = qobject_cast<Tessery::ShotlistOverviewView*>(window->contentView()->detail()->view());
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(waitUntil([&] { return overview->model()->rowCount() == 4; }, 30000));
        longID = storedValue<std::int64_t>("SELECT id FROM shotlist WHERE name = 'Long'").value_or(-1);
    }

    template <typename T>
    std::optional<T> storedValue(const char* sql) {
        return window->worker().dbQueue().read(
            [&](Platform::Sql::Database& db) { return db.fetchValue<T>(QString::fromLatin1(sql)); });
    }

    std::optional<QString> storedNickname() {
        return storedValue<QString>("SELECT nickname FROM shotlist WHERE name = 'Long'");
    }

    QModelIndex nicknameCell() {
        return overview->model()->index(*overview->model()->rowOfKey(longID), Model::nickname);
    }

    Tessery::DocumentWindow* window = nullptr;
    Tessery::ShotlistOverviewView* overview = nullptr;
    std::int64_t longID = -1;
};

// The start a window shows of the long text.
QString shownStart() {
    return longNickname.left(shownCharacters) + QChar(Tessery::ShownText::cutMark);
}

TEST_F(LongTextWindowTest, everyShotShowsAndTheLongTextShowsItsStart) {
    auto* tree = window->findChild<Tessery::SidebarShotTree*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return !tree->treeModel()->isPending() && tree->treeModel()->rowCount() == 4; }));
    EXPECT_EQ(overview->model()->data(nicknameCell(), Qt::DisplayRole).toString(), shownStart());
    const QModelIndex sidebarRow = tree->treeModel()->indexOfShot(longID);
    ASSERT_TRUE(sidebarRow.isValid());
    EXPECT_EQ(sidebarRow.data(Qt::DisplayRole).toString(), shownStart());
}

// The overview's cell held the whole text in a line edit, which keeps 32,767 characters:
// an edit stored those and lost the rest.
TEST_F(LongTextWindowTest, anEditOfTheOverviewsCellCannotWriteOverTheWholeText) {
    window->resize(1400, 800);
    window->show();
    QApplication::setActiveWindow(window);
    Tessery::RecordTableView* table = overview->table();
    table->showColumn(Model::nickname);
    const QModelIndex cell = nicknameCell();
    EXPECT_FALSE(cell.flags().testFlag(Qt::ItemIsEditable));
    table->scrollTo(cell);
    const QPoint point = table->visualRect(cell).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, point);
    auto* cellEditor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    if (cellEditor != nullptr) {
        QTest::keyClick(cellEditor, Qt::Key_Home);
        QTest::keyClicks(cellEditor, QStringLiteral("Typed "));
        QTest::keyClick(cellEditor, Qt::Key_Return);
    }
    DocumentTesting::drainMainThread();
    EXPECT_EQ(cellEditor, nullptr);
    EXPECT_FALSE(overview->model()->setData(cell, QStringLiteral("Short")));
    EXPECT_TRUE(storedNickname() == longNickname);
}

// The inspector's field did the same: Return stored the 32,767 characters it kept.
TEST_F(LongTextWindowTest, theInspectorsFieldShowsTheStartReadOnlyAndReturnKeepsTheWholeText) {
    window->worker().window().setNavigation(Tessery::ContentViewSelection::shot(longID));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        field = window->findChild<QLineEdit*>(QStringLiteral("nicknameField"));
        return field != nullptr && field->text().startsWith(longNickname.left(64));
    }));
    EXPECT_EQ(field->text(), shownStart());
    EXPECT_TRUE(field->isReadOnly());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClicks(field, QStringLiteral("Typed "));
    // Return commits a read-only field's text too: the commit itself refuses the start.
    QTest::keyClick(field, Qt::Key_Return);
    DocumentTesting::drainMainThread();
    EXPECT_TRUE(ShellTesting::logged(QStringLiteral("DBTextField"), QStringLiteral("Refusing to replace")));
    EXPECT_TRUE(storedNickname() == longNickname);
    EXPECT_EQ(field->text(), shownStart());
}

TEST_F(LongTextWindowTest, aSaveKeepsTheLongTextByteForByte) {
    const QString copy = folder.filePath(QStringLiteral("Long copy.shotlist"));
    controller->saveAs(*window->document(), copy);
    Platform::Sql::DatabaseQueue saved(copy, Keelstone::SessionRepository::configuration());
    const std::optional<QByteArray> bytes = saved.read([](Platform::Sql::Database& db) {
        return db.fetchValue<QByteArray>(
            QStringLiteral("SELECT CAST(nickname AS BLOB) FROM shotlist WHERE name = 'Long'"));
    });
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(*bytes == longNickname.toUtf8());
}

} // namespace
