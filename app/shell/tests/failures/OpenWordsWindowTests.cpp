// What a file another program changed does to the window: a value the window cannot
// read is refused at File › Open in words naming where it is, never shown as an empty
// shotlist; an id counter at its end is told as that, not as a full disk.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QFileInfo>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

class OpenWordsWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }
};

TEST_F(OpenWordsWindow, AValueTheWindowCannotReadIsRefusedAtOpenNamingItsTableColumnAndRows) {
    const QString path = savedDocument(QStringLiteral("Done.shotlist"), 3);
    DocumentTesting::sqliteCli(path, QStringLiteral("UPDATE shotlist SET status = 'done' WHERE id = 2;"));
    const QByteArray before = DocumentTesting::readFile(path);
    const std::vector<Alert> shown = openThroughTheMenu(path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The document “Done.shotlist” couldn’t be opened."));
    EXPECT_EQ(
        shown[0].failureReason,
        QStringLiteral("The shotlist holds values this version of Tessery can’t read. They are in table "
                       "shotlist, column status (1 row)."));
    EXPECT_FALSE(shown[0].recoverySuggestion.isEmpty());
    EXPECT_EQ(scene->windows().size(), 1u);
    EXPECT_EQ(DocumentTesting::readFile(path), before);
}

TEST_F(OpenWordsWindow, AddShotWhenTheShotIdsAreUsedUpSaysSoAndNotThatTheDiskIsFull) {
    const QString path = savedDocument(QStringLiteral("Counted.shotlist"), 1);
    DocumentTesting::sqliteCli(
        path,
        QStringLiteral("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'shotlist';"));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isWhole(); }));
    std::vector<Alert> shown;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { shown.push_back(alert); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    auto* addShot = window->findChild<QAction*>(QStringLiteral("addShot"));
    ASSERT_NE(addShot, nullptr);
    addShot->trigger();
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The shot could not be added."));
    const QString told = shown[0].failureReason + u' ' + shown[0].recoverySuggestion;
    EXPECT_TRUE(told.contains(QStringLiteral("The table “shotlist” can take no more rows.")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The disk is not full."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("space"))) << told.toStdString();
    // The engine's name means nothing to the person told.
    EXPECT_FALSE(told.contains(QStringLiteral("SQLite"))) << told.toStdString();
    EXPECT_EQ(window->worker().dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    }),
              1);
}

} // namespace
