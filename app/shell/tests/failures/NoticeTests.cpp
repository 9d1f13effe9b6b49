/*
 * Checks the alerts the window shows about shot names and shot lists: names whose folders are
 * hidden, impossible, or skipped by indexing or monitoring, shot lists refused for a bad byte or
 * an invisible character, a rename refused by a full disk, and a recipe name already used by
 * another pattern. NoticeTest records every alert through a dialog override held for the whole
 * test, and importShotListTold drives an import through the menu, answering the open dialog with a
 * file it writes. Each test then compares the alerts' description and failure reason with the
 * exact sentences expected, and reads the shot names back from the document to see what was kept.
 */
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "session_core/database/DocumentSettings.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <utility>
#include <vector>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;
using TessUI::Dialogs::FileChoice;
using TessUI::Dialogs::FileRequest;

// A front document window whose alerts are recorded.
class NoticeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Guided import is off, so the menu-driven imports and renames have the window to
        // themselves; the last test opens the guided set-up on its own.
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // Shot names in id order, which is the order in which they were imported or added.
    static QStringList shotNames(Tessery::SessionWorker& worker) {
        return worker.dbQueue().read([](Platform::Sql::Database& db) {
            QStringList names;
            for (const QString& name :
                 db.fetchValues<QString>(QStringLiteral("SELECT name FROM shotlist ORDER BY id"))) {
                names << name;
            }
            return names;
        });
    }

    // Imports `text` as a shot list through the menu's Text File item and waits for the one
    // alert it brings.
    void importShotListTold(Tessery::DocumentWindow& window, const char* text) {
        // Every call writes the same file name, replacing whatever an earlier call wrote there.
        const QString list = folder.filePath(QStringLiteral("shots.txt"));
        DocumentTesting::writeFile(list, text);
        // The open dialog answers with the written file and the request's first filter, without
        // showing anything.
        const TessUI::Dialogs::ScopedDialogOverride open(
            {.openFile = [&](QWidget*, const FileRequest& request) {
                return std::optional<FileChoice>(FileChoice{list, request.filters.front()});
            }});
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("importTextFile"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        // After the first alert the main thread is drained, so any later alert from the same
        // import arrives before the count; exactly one is required.
        DocumentTesting::drainMainThread();
        ASSERT_EQ(alerts.size(), 1u);
    }

    std::vector<Alert> alerts;
    // Declared after alerts, so it is built after and destroyed before the vector its handler
    // appends to.
    TessUI::Dialogs::ScopedDialogOverride dialogs{
        {.showAlert = [this](QWidget*, const Alert& alert) { alerts.push_back(alert); }}};
};

TEST_F(NoticeTest, importedShotsWithHiddenFoldersAreKeptAndNamedInOneAlert) {
    Tessery::DocumentWindow& window = frontWindow();
    // Two of the four names begin with a dot; both are named in one sentence, in the order of the
    // list.
    ASSERT_NO_FATAL_FAILURE(importShotListTold(window, "Hero\n.Detail\nPackshot\n.Close Up\n"));
    EXPECT_EQ(alerts[0].description,
              QStringLiteral("The shots \u201C.Detail\u201D, \u201C.Close Up\u201D get hidden folders, which "
                             "indexing skips."));
    EXPECT_FALSE(alerts[0].failureReason.isEmpty());
    // Nothing is dropped: the dotted names are imported as written.
    EXPECT_EQ(shotNames(window.worker()), (QStringList{"Hero", ".Detail", "Packshot", ".Close Up"}));
}

TEST_F(NoticeTest, importedShotsWhoseNamesCannotBeFoldersAreToldSoAndExportSaysWhatItLeftOut) {
    Tessery::DocumentWindow& window = frontWindow();
    // A capture folder inside the test folder, so the export's folders land there and anything
    // made beside it can be seen.
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture), std::nullopt,
                                           window.worker().dbQueue());
    // Hero is usable and the other four are named in the alert, but all five are kept.
    ASSERT_NO_FATAL_FAILURE(importShotListTold(window, "Hero\na/b\n/abs\n..\n.\n"));
    EXPECT_EQ(alerts[0].description,
              QStringLiteral("The names of the shots \u201Ca/b\u201D, \u201C/abs\u201D, \u201C..\u201D, "
                             "\u201C.\u201D can’t be folder names."));
    EXPECT_FALSE(alerts[0].failureReason.contains(QStringLiteral("hidden")));
    EXPECT_EQ(shotNames(window.worker()).size(), 5);

    alerts.clear();
    auto* exportFolders = window.menuBar()->findChild<QAction*>(QStringLiteral("exportCaptureFolders"));
    ASSERT_NE(exportFolders, nullptr);
    exportFolders->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    DocumentTesting::drainMainThread();
    ASSERT_EQ(alerts.size(), 1u);
    // The export names only /abs, .. and ., not a/b, which the import alert had named.
    EXPECT_EQ(
        alerts[0].description,
        QStringLiteral("The shots \u201C/abs\u201D, \u201C..\u201D, \u201C.\u201D got no capture folders."));
    EXPECT_FALSE(alerts[0].failureReason.isEmpty());
    // Hero's folder is made inside the capture folder.
    EXPECT_TRUE(QFileInfo(capture + QStringLiteral("/Hero")).isDir());
    // Nothing appeared beside the capture folder, so none of the named shots made a folder outside
    // it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Capture"});
}

TEST_F(NoticeTest, aShotRenamedInTheOverviewToANameWithoutAUsableFolderIsRenamedAndTold) {
    Tessery::DocumentWindow& window = frontWindow();
    // A single new shot gives the overview one row to rename.
    DocumentTesting::finish(window.worker().shotlist().addShot());
    Tessery::ShotlistOverviewView* overview = shownOverview(window, 1);
    ASSERT_NE(overview, nullptr);
    Tessery::ShotlistOverviewModel* model = overview->model();
    ASSERT_EQ(model->rowCount(), 1);
    using Model = Tessery::ShotlistOverviewModel;
    // Each case renames the same row in turn, and told is the alert expected, or none. A trailing
    // dot, as in "Hero.", is not told, while a leading one is.
    const struct {
        QString name;
        std::optional<QString> told;
    } cases[] = {
        {".Hero", "The shot \u201C.Hero\u201D gets a hidden folder, which indexing skips."},
        {"Hero", std::nullopt},
        {"Hero.", std::nullopt},
        // Not a hidden folder: no folder at all.
        {"..", "The name of the shot \u201C..\u201D can’t be a folder name."},
        {"a/b", "The name of the shot \u201Ca/b\u201D can’t be a folder name."},
        {"CaptureOne", "The shot \u201CCaptureOne\u201D gets a folder that indexing skips."},
    };
    std::vector<std::pair<QString, Alert>> renamed;
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name.toStdString());
        alerts.clear();
        // setData succeeds even when the name is told, and the new name is stored.
        ASSERT_TRUE(model->setData(model->index(0, Model::shotName), example.name));
        EXPECT_EQ(shotNames(window.worker()), QStringList{example.name});
        // Counted with no wait, so the alert comes within setData.
        ASSERT_EQ(alerts.size(), example.told ? 1u : 0u);
        if (example.told) {
            EXPECT_EQ(alerts[0].description, *example.told);
            // Kept to compare with the import's alert for the same name.
            renamed.emplace_back(example.name, alerts[0]);
        }
    }
    // The rename says why and what to do in the import's words for the same name.
    ASSERT_TRUE(model->setData(model->index(0, Model::shotName), QStringLiteral("Hero")));
    for (const auto& [name, told] : renamed) {
        SCOPED_TRACE(name.toStdString());
        alerts.clear();
        // Each told name is imported alone as a one-line list, which brings one alert.
        ASSERT_NO_FATAL_FAILURE(importShotListTold(window, (name + u'\n').toUtf8().constData()));
        EXPECT_EQ(told.description, alerts[0].description);
        EXPECT_EQ(told.failureReason, alerts[0].failureReason);
    }
    // renamed ends with the CaptureOne case, the last told name.
    EXPECT_EQ(renamed.back().second.failureReason,
              QStringLiteral("Folders named \u201CCaptureOne\u201D hold Capture One’s own files, so indexing "
                             "skips them and their files are not counted. Rename the shot to have them "
                             "counted."));
}

// A shot list that cannot be taken as it stands is refused with the line that is
// wrong, and nothing of it is imported: UTF-8 text with a stray byte (once read as
// Windows-1252, "Caf\u00E9 cr\u00E8me" became "Caf\u00C3\u00A9 cr\u00C3\u00A8me" without a word), and names
// holding invisible characters that make them read other than they are.
TEST_F(NoticeTest, aShotListWithAStrayByteOrAnInvisibleCharacterIsRefusedNamingTheLine) {
    Tessery::DocumentWindow& window = frontWindow();
    const struct {
        QByteArray text;
        QString reason;
    } cases[] = {
        {QStringLiteral("Hero\nCaf\u00E9 cr\u00E8me\n").toUtf8() + "Cr\xEApe\n",
         QStringLiteral("Line 3 is not valid UTF-8 (the byte 0xEA)")},
        {QStringLiteral("Hero\nShot \u202Egpj.exe\n").toUtf8(),
         QStringLiteral("Line 2 holds the invisible character U+202E (right-to-left override)")},
    };
    // Alerts are cleared for each case; the first case imports nothing, so the second also starts
    // from an empty shot list.
    for (const auto& example : cases) {
        SCOPED_TRACE(example.reason.toStdString());
        alerts.clear();
        ASSERT_NO_FATAL_FAILURE(importShotListTold(window, example.text.constData()));
        EXPECT_EQ(alerts[0].description, QStringLiteral("The shotlist could not be imported."));
        EXPECT_TRUE(alerts[0].failureReason.contains(example.reason))
            << alerts[0].failureReason.toStdString();
        // Nothing of the list is stored, not even the valid first line.
        EXPECT_TRUE(shotNames(window.worker()).isEmpty());
    }
}

// Names whose folders indexing always skips ("CaptureOne", the test folder's name) or
// monitoring ignores (beginning with "temp") are imported and renamed, and told.
TEST_F(NoticeTest, shotsWhoseFoldersAreAlwaysLeftOutAreImportedRenamedAndTold) {
    Tessery::DocumentWindow& window = frontWindow();
    // The test folder name is saved as Proofs before the import, so a shot named Proofs gets a
    // folder that indexing skips.
    window.worker().dbQueue().write([](Platform::Sql::Database& db) {
        Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
        settings.testFolderName = QStringLiteral("Proofs");
        settings.save(db);
    });
    // Four names: one plain, two whose folders indexing skips, and one beginning with temp.
    ASSERT_NO_FATAL_FAILURE(importShotListTold(window, "Hero\nCaptureOne\nProofs\ntemp 1\n"));
    EXPECT_EQ(alerts[0].description,
              QStringLiteral("The shots \u201CCaptureOne\u201D, \u201CProofs\u201D get folders that indexing "
                             "skips. The shot \u201Ctemp 1\u201D gets a folder that monitoring ignores."));
    EXPECT_EQ(shotNames(window.worker()), (QStringList{"Hero", "CaptureOne", "Proofs", "temp 1"}));

    // The overview shows all four imported shots.
    Tessery::ShotlistOverviewView* overview = shownOverview(window, 4);
    ASSERT_NE(overview, nullptr);
    Tessery::ShotlistOverviewModel* model = overview->model();
    // Finds a shot's name cell by its text, or returns an invalid index when no row shows that
    // name.
    const auto nameCell = [&](const QString& shot) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, Tessery::ShotlistOverviewModel::shotName);
            if (cell.data().toString() == shot) {
                return cell;
            }
        }
        return QModelIndex();
    };
    // Each case renames the row that holds the previous name, starting from Hero.
    QString current = QStringLiteral("Hero");
    // Only a name beginning with lower-case temp is told. Tempo is not, and neither are Proofs 2
    // or proofs, which differ from the test folder name Proofs.
    const struct {
        QString name;
        std::optional<QString> told;
    } cases[] = {
        {"Proofs 2", std::nullopt},
        {"tempo", "The shot \u201Ctempo\u201D gets a folder that monitoring ignores."},
        {"Tempo", std::nullopt},
        {"proofs", std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name.toStdString());
        alerts.clear();
        // Waits for the row to show its last name before renaming it again.
        ASSERT_TRUE(waitUntil([&] { return nameCell(current).isValid(); }));
        ASSERT_TRUE(model->setData(nameCell(current), example.name));
        current = example.name;
        ASSERT_EQ(alerts.size(), example.told ? 1u : 0u);
        if (example.told) {
            EXPECT_EQ(alerts[0].description, *example.told);
        }
    }
}

// A rename that cannot be stored because the disk beneath the document is full says so,
// below the field's own sentence, as the import and the index do. The document cannot
// grow (SQLite's page limit fails the write as a full disk does), and the name is long
// enough to need new pages.
TEST_F(NoticeTest, aRenameOnAFullDiskSaysTheDiskIsFull) {
    Tessery::DocumentWindow& window = frontWindow();
    DocumentTesting::finish(window.worker().shotlist().addShot());
    Tessery::ShotlistOverviewView* overview = shownOverview(window, 1);
    ASSERT_NE(overview, nullptr);
    Tessery::ShotlistOverviewModel* model = overview->model();
    ASSERT_EQ(model->rowCount(), 1);
    // Caps the file at its present page count without taking up the free pages.
    window.worker().dbQueue().writeWithoutTransaction([](Platform::Sql::Database& db) {
        const std::int64_t pages =
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    const QString longName = QStringLiteral("Hero ").repeated(4000);
    // The result of setData is not checked; the alert and the kept name are.
    model->setData(model->index(0, Tessery::ShotlistOverviewModel::shotName), longName);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The record could not be saved, please try again."));
    EXPECT_TRUE(alerts[0].failureReason.startsWith(
        QStringLiteral("There isn’t enough space on the disk to record the changes. The disk that holds the "
                       "folder “")))
        << alerts[0].failureReason.toStdString();
    // Here the suggestion is checked as its own field, apart from the reason.
    EXPECT_EQ(alerts[0].recoverySuggestion, QStringLiteral("Make space on that disk, then try again."));
    // The shot keeps the name it was added with.
    EXPECT_EQ(shotNames(window.worker()), QStringList{"New Shot"});
}

TEST_F(NoticeTest, aRecipeNamedLikeAnotherPatternIsToldInTheGuidedSetUp) {
    Tessery::DocumentWindow& window = frontWindow();
    auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("guidedImport"));
    ASSERT_NE(item, nullptr);
    // Guided import is off in this fixture, so the set-up is opened from its menu item.
    item->trigger();
    QLineEdit* recipe = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        recipe = window.findChild<QLineEdit*>(QStringLiteral("wizard_recipe_field"));
        return recipe != nullptr && recipe->isVisible();
    }));
    // The capture pattern of a new document is named "Capture".
    recipe->setFocus();
    // Typed key by key; the alert that is checked is the last one, for the full name.
    QTest::keyClicks(recipe, QStringLiteral("Capture"));
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts.back().description, QStringLiteral("The output pattern could not be set."));
    EXPECT_TRUE(
        alerts.back().failureReason.startsWith(QStringLiteral("Another pattern is already named \u201C"
                                                              "Capture\u201D.")))
        << alerts.back().failureReason.toStdString();
    // Another name is taken again.
    alerts.clear();
    // The name grows to "Capture Print", which no other pattern holds.
    QTest::keyClicks(recipe, QStringLiteral(" Print"));
    // The output pattern made by the wizard is stored under the new name.
    EXPECT_TRUE(waitUntil([&] {
        return window.worker().dbQueue().read([](Platform::Sql::Database& db) {
            return db
                .fetchValue<QString>(
                    QStringLiteral("SELECT name FROM matchingPattern WHERE isOutput AND isWizard"))
                .value_or(QString());
        }) == QStringLiteral("Capture Print");
    }));
    // No alert comes for the name that was accepted.
    EXPECT_TRUE(alerts.empty());
}

} // namespace
