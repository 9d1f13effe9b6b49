// What another program left in a shotlist, opened through File › Open: rows the window
// can show open and show, told once; a value the window cannot read is refused in words
// that name its column, never a window whose tables stay empty.
#include "app/data/AppDefaults.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

class OpenedRowsWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // A saved shoot of two shots, "A" with two files and "B" with one, changed by `sql`
    // through the sqlite3 shell, which leaves foreign keys off.
    QString changedShoot(const char* name, const QString& sql) {
        const QString path = savedDocument(QString::fromLatin1(name));
        DocumentTesting::sqliteCli(
            path,
            QStringLiteral(
                "INSERT INTO shotlist (name, status) VALUES ('A', 1), ('B', 1); INSERT INTO captureFile "
                "(path, fileSize, starRating, colorTag, shotlistId, exposureDate) VALUES ('A/A_1.CR3', "
                "10, 0, 0, (SELECT id FROM shotlist WHERE name = 'A'), '2024-05-01 10:00:00.000'), "
                "('A/A_2.CR3', 10, 0, 0, (SELECT id FROM shotlist WHERE name = 'A'), NULL), "
                "('B/B_1.CR3', 10, 0, 0, (SELECT id FROM shotlist WHERE name = 'B'), NULL);") +
                sql);
        return path;
    }

    Tessery::DocumentWindow* windowOf(const QString& path) {
        for (Tessery::DocumentWindow* opened : scene->windows()) {
            if (opened->document()->fileURL() == QFileInfo(path).absoluteFilePath()) {
                return opened;
            }
        }
        return nullptr;
    }
};

// A shot deleted by another program with foreign keys off left its files behind: the
// document opens, says once that they belong to no shot now, and Unassigned Files lists
// them beside the files that were of no shot before.
TEST_F(OpenedRowsWindowTest, FilesOfAShotAnotherProgramDeletedOpenAmongTheUnassignedFiles) {
    const QString path =
        changedShoot("Deleted.shotlist",
                     QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                    "VALUES ('Loose.CR3', 10, 0, 0); DELETE FROM shotlist WHERE name = "
                                    "'A';"));
    const QByteArray before = DocumentTesting::readFile(path);
    const std::vector<Alert> shown = openThroughTheMenu(path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description,
              QStringLiteral("“Deleted.shotlist” lists 2 capture files of shots it no longer holds."));
    EXPECT_EQ(DocumentTesting::readFile(path), before);
    Tessery::DocumentWindow* opened = windowOf(path);
    ASSERT_NE(opened, nullptr);
    opened->worker().window().setNavigation(
        Tessery::ContentViewSelection::section(Tessery::ContentViewSelection::Kind::unassigned));
    auto* unassigned = qobject_cast<Tessery::UnassignedFilesView*>(opened->contentView()->detail()->view());
    ASSERT_NE(unassigned, nullptr);
    EXPECT_TRUE(waitUntil([&] { return unassigned->model()->rowCount() == 3; }))
        << unassigned->model()->rowCount();
}

// An exposure date of the stored form that is no day there is: refused in words naming
// the column and its rows, the file left as it was and no window opened.
TEST_F(OpenedRowsWindowTest, ADateThatIsNoDayIsRefusedNamingItsColumn) {
    const QString path =
        changedShoot("NoDay.shotlist",
                     QStringLiteral("UPDATE captureFile SET exposureDate = '2024-13-45 10:00:00.000' WHERE "
                                    "exposureDate IS NOT NULL;"));
    const QByteArray before = DocumentTesting::readFile(path);
    const std::vector<Alert> shown = openThroughTheMenu(path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The document “NoDay.shotlist” couldn’t be opened."));
    EXPECT_TRUE(shown[0].failureReason.contains(
        QStringLiteral("They are in table captureFile, column exposureDate (1 row).")))
        << shown[0].failureReason.toStdString();
    EXPECT_EQ(windowOf(path), nullptr);
    EXPECT_EQ(DocumentTesting::readFile(path), before);
}

} // namespace
