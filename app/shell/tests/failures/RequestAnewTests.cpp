// A request the user makes anew (a button, a menu item, a dialog's OK, a folder chosen)
// is answered anew: on a disk that refuses every write of the document, each of two
// tries is told, and every control shows what the document still holds.
#include "app/data/AppDefaults.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/WindowFailures.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/shell/tests/failures/FaultyDiskShellTest.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/settings/DocumentSettingsView.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/testing/FaultInjectingVfs.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <sqlite3.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;
using Testing::FaultInjectingVfs;

// Each value names one request the parameterized test below sets up in its own switch case and
// then makes twice. The addPattern, chooseCaptureFolder, applyCapturePreset, readMetadataBox,
// importShots, renameShot and renamePattern requests are refused by a full disk; lookUpShotFolders
// is refused by a trigger, and exportFolders by a document with no capture folder.
enum class Request {
    addPattern,
    chooseCaptureFolder,
    applyCapturePreset,
    readMetadataBox,
    importShots,
    lookUpShotFolders,
    renameShot,
    renamePattern,
    exportFolders
};

// One parameter row: name gives the test its suffix and its printed form, and told is the exact
// alert description each of the two tries must show.
struct RequestCase {
    const char* name;
    Request request;
    QString told;
};

// gtest prints a failing parameter by its name rather than dumping the struct's bytes.
void PrintTo(const RequestCase& example, std::ostream* out) {
    *out << example.name;
}

// What the requests tests reach through the window, over a disk that fails when told.
class RequestAnewTest : public FaultyDiskShellTest {
protected:
    // The disk beneath the document is full: every write of its files is refused.
    void fillDisk() {
        // Every write the fault-injecting disk sees fails with SQLITE_FULL until disk.heal(). The
        // cases call this only after their setup, so setup writes such as the capture pattern
        // stored for applyCapturePreset still land.
        disk.fail(FaultInjectingVfs::Operation::write, SQLITE_FULL, FaultInjectingVfs::untilHealed);
    }

    // Opens Session Settings through the menu bar and waits for the sheet registered as
    // settings_sheet. On a timeout it records a failure and returns nullptr, so callers ASSERT on
    // the result.
    static QDialog* settingsSheet(Tessery::DocumentWindow& window) {
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("sessionSettings"));
        EXPECT_NE(item, nullptr);
        item->trigger();
        QDialog* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
            return sheet != nullptr;
        }));
        return sheet;
    }

    // Returns nullptr when the capture folder control is absent, so callers can ASSERT instead of
    // dereferencing.
    static QComboBox* capturePopUp(QDialog& sheet) {
        auto* control = sheet.findChild<QWidget*>(QStringLiteral("capture_folder_control"));
        return control == nullptr ? nullptr
                                  : control->findChild<QComboBox*>(QStringLiteral("path_control_popup"));
    }
};

// Adds the request parameter to the faulty-disk fixture; each instantiated case runs one request.
class RequestAnewReliability : public RequestAnewTest, public ::testing::WithParamInterface<RequestCase> {};

// After its case's setup, each request is made twice, and each try must add exactly one alert with
// the expected description and a non-empty reason. A request that tells nothing the second time,
// or tells twice, fails the count.
TEST_P(RequestAnewReliability, eachTryOfARefusedRequestIsToldAndTheControlsShowWhatTheDocumentHolds) {
    const RequestCase& example = GetParam();
    std::vector<Alert> alerts;
    const QString capture = folder.filePath(QStringLiteral("capture"));
    ASSERT_TRUE(QDir().mkpath(capture + QStringLiteral("/Set A/Hero")));
    ASSERT_TRUE(QDir().mkpath(capture + QStringLiteral("/Set A/Detail")));
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    handlers.chooseFolder = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
        return std::optional<QString>(capture);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Tessery::DocumentWindow& window = frontWindow();
    Tessery::SessionWorker& worker = window.worker();
    // Counts shot rows through the worker's own queue; -1 stands for a query that yielded no
    // value.
    const auto shots = [&] {
        return worker.dbQueue().read([](Platform::Sql::Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
        });
    };
    // Reads the flag stored in the document's settings row, not the check box, so the box can be
    // compared against what the document holds.
    const auto autoMetadata = [&] {
        return worker.dbQueue()
            .read([&](Platform::Sql::Database& db) {
                return Keelstone::DocumentSettings::find(db, worker.baseURL());
            })
            .autoMetadataImport;
    };

    QDialog* sheet = nullptr;
    QWidget* importer = nullptr;
    // The request repeated in the loop below. Cases other than lookUpShotFolders and exportFolders
    // fill the disk before setting it, after their controls are ready.
    std::function<void()> ask;
    switch (example.request) {
    case Request::addPattern: {
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* add = sheet->findChild<QAbstractButton*>(QStringLiteral("add_pattern_button"));
        ASSERT_NE(add, nullptr);
        fillDisk();
        ask = [add] { add->click(); };
        break;
    }
    case Request::chooseCaptureFolder: {
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        QComboBox* popUp = capturePopUp(*sheet);
        ASSERT_NE(popUp, nullptr);
        fillDisk();
        // Activating the "Choose…" entry asks handlers.chooseFolder, which answers with the
        // capture folder made above.
        ask = [popUp] { emit popUp->activated(popUp->findText(QStringLiteral("Choose…"))); };
        break;
    }
    case Request::applyCapturePreset: {
        // Stored as indexing or the settings store it.
        worker.dbQueue().write(
            [](Platform::Sql::Database& db) { Keelstone::MatchingPattern::capturePattern(db); });
        // The capture pattern is stored before the sheet opens, so its sidebar shows a Capture row
        // to wait for.
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* view = sheet->findChild<Tessery::DocumentSettingsView*>();
        ASSERT_NE(view, nullptr);
        QListWidgetItem* row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto found = view->sidebarList()->findItems(QStringLiteral("Capture"), Qt::MatchExactly);
            row = found.isEmpty() ? nullptr : found.first();
            return row != nullptr;
        }));
        fillDisk();
        // A fresh context menu is filled on each try. An ASSERT inside this lambda returns only
        // from the lambda; the loop's alert count then reports the missing alert.
        ask = [view, row] {
            QMenu menu;
            view->fillContextMenu(&menu, row);
            auto* presets = menu.findChild<QMenu*>(QStringLiteral("systemPresets"));
            ASSERT_NE(presets, nullptr);
            ASSERT_FALSE(presets->actions().isEmpty());
            presets->actions().front()->trigger();
        };
        break;
    }
    case Request::readMetadataBox: {
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("auto_metadata_switch"));
        ASSERT_NE(box, nullptr);
        // The box must first agree with the store, so the comparison after the refused click
        // starts from a known state.
        ASSERT_TRUE(waitUntil([&] { return box->isChecked() == autoMetadata(); }));
        fillDisk();
        // held is read before each click. On the second try it is still the original value,
        // because the first write was refused.
        ask = [&, box] {
            const bool held = autoMetadata();
            box->click();
            // Refused: the box shows what the document still holds.
            EXPECT_EQ(box->isChecked(), held);
            EXPECT_EQ(autoMetadata(), held);
        };
        break;
    }
    case Request::importShots: {
        using Settings = Keelstone::DocumentSettings;
        // The capture folder is stored while the disk still takes writes, so the import item can
        // become enabled.
        Settings::setFolder(&Settings::captureFolder, QUrl::fromLocalFile(capture), worker.baseURL(),
                            worker.dbQueue());
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("importCaptureFolder"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(waitUntil([&] { return item->isEnabled(); }));
        item->trigger();
        QAbstractButton* import = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            importer = window.findChild<QWidget*>(QStringLiteral("shot_importer_view"));
            // The sheet holds its buttons.
            import = window.findChild<QAbstractButton*>(QStringLiteral("shot_importer_import"));
            // Waits until the importer sheet is up and its import button can be pressed before the
            // disk is filled.
            return import != nullptr && import->isEnabled();
        }));
        fillDisk();
        ask = [import] { import->click(); };
        break;
    }
    case Request::lookUpShotFolders: {
        // The folder is stored; only the look-up of its shots' folders is refused: it
        // stores the default capture pattern of a document that has none.
        worker.dbQueue().write([](Platform::Sql::Database& db) {
            // With no capture pattern, the look-up inserts the default one; the temp trigger on
            // the worker's connection refuses just that insert. The folder itself is therefore
            // stored, which yields the "changed, but" wording rather than a plain refusal.
            db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0"));
            db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON matchingPattern BEGIN "
                                      "SELECT RAISE(ABORT, 'the disk refused the write'); END"));
        });
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        QComboBox* popUp = capturePopUp(*sheet);
        ASSERT_NE(popUp, nullptr);
        ask = [popUp] { emit popUp->activated(popUp->findText(QStringLiteral("Choose…"))); };
        break;
    }
    case Request::renameShot: {
        worker.dbQueue().write([](Platform::Sql::Database& db) {
            // One shot named 'A' gives the overview a single row whose name cell can be edited.
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
        });
        Tessery::ShotlistOverviewView* overview = shownOverview(window, 1);
        ASSERT_NE(overview, nullptr);
        Tessery::ShotlistOverviewModel* model = overview->model();
        // The name column is shown so typeIntoCell can open an editor on it.
        overview->table()->showColumn(Tessery::ShotlistOverviewModel::shotName);
        fillDisk();
        // Typed into the cell and stored with Return, as the user does.
        ask = [overview, model] {
            QLineEdit* editor = ShellTesting::typeIntoCell(
                *overview->table(), model->index(0, Tessery::ShotlistOverviewModel::shotName),
                QStringLiteral("Hero"));
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        break;
    }
    case Request::renamePattern: {
        worker.dbQueue().write([](Platform::Sql::Database& db) {
            // An output pattern named JPEG gives the sidebar a row to rename.
            Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                               false, db);
        });
        sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* view = sheet->findChild<Tessery::DocumentSettingsView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            return !view->sidebarList()->findItems(QStringLiteral("JPEG"), Qt::MatchExactly).isEmpty();
        }));
        fillDisk();
        // The list's editor stores the name typed in its row.
        ask = [view] {
            // The row is looked up by "JPEG" on each try, so the second try finds it only if the
            // refused rename left the list showing the stored name.
            const auto found = view->sidebarList()->findItems(QStringLiteral("JPEG"), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            found.first()->setText(QStringLiteral("Web"));
        };
        break;
    }
    case Request::exportFolders: {
        // The document has no capture folder to make them in.
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("exportCaptureFolders"));
        ASSERT_NE(item, nullptr);
        // No disk fault is set: with no capture folder stored, the folders cannot be made, and
        // each trigger must say so.
        ask = [item] { item->trigger(); };
        break;
    }
    }

    // Two tries, because a request that only answers once would pass a single try. With tries = 2,
    // alerts must hold exactly 2 entries, one per try.
    for (const std::size_t tries : {1u, 2u}) {
        SCOPED_TRACE(tries);
        ask();
        EXPECT_TRUE(waitUntil([&] { return alerts.size() >= tries; })) << "try " << tries << " told nothing";
        ASSERT_EQ(alerts.size(), tries);
        EXPECT_EQ(alerts.back().description, example.told);
        EXPECT_FALSE(alerts.back().failureReason.isEmpty());
    }
    // For the importer, the sheet must still be open after both refusals. The disk is healed
    // before counting, and 0 shots shows neither try imported the Set A folders.
    if (example.request == Request::importShots) {
        // The sheet stays open, and nothing is imported.
        EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("shot_importer_view")), nullptr);
        disk.heal();
        EXPECT_EQ(shots(), 0);
    }
    // The fault is lifted at the end of every case; for importShots this is a second heal.
    disk.heal();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestAnewReliability,
    ::testing::Values(
        RequestCase{"AddPattern", Request::addPattern, QStringLiteral("The pattern could not be added.")},
        RequestCase{"ChooseCaptureFolder", Request::chooseCaptureFolder,
                    QStringLiteral("The capture folder could not be changed.")},
        RequestCase{"ApplyCapturePreset", Request::applyCapturePreset,
                    QStringLiteral("The preset could not be applied.")},
        RequestCase{"ReadMetadataAutomatically", Request::readMetadataBox,
                    QStringLiteral("Reading metadata automatically could not be changed.")},
        RequestCase{"ImportShotsFromTheCaptureFolder", Request::importShots,
                    QStringLiteral("The shotlist could not be imported.")},
        RequestCase{
            "LookUpShotFolders", Request::lookUpShotFolders,
            QStringLiteral("The capture folder was changed, but its shot folders could not be looked up.")},
        // A text committed (Return in a cell, a name typed in a list) is a request too.
        RequestCase{"RenameShotInTheOverview", Request::renameShot,
                    QStringLiteral("The record could not be saved, please try again.")},
        RequestCase{"RenameOutputPattern", Request::renamePattern,
                    QStringLiteral("The record could not be saved, please try again.")},
        RequestCase{"ExportCaptureFolders", Request::exportFolders,
                    QStringLiteral("The capture folders could not be made.")}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// An alert the worker tells while another shows waits for it, then goes over the sheet in
// front, not over the first alert's box, which has gone by then.
TEST_F(RequestAnewTest, anAlertQueuedBehindAnotherGoesOverTheSheetInFront) {
    // The worker's warning, used both as the queued alert and as the key asked of the presenter.
    const QString holdsNone = QStringLiteral("The capture folder holds none of the 52 files counted in it.");
    // Each alert is kept with its parent. QPointer turns to null if that parent widget is deleted,
    // so a parent that was the deleted box would not compare equal to the sheet.
    std::vector<std::pair<QPointer<QWidget>, Alert>> alerts;
    Tessery::DocumentWindow& window = frontWindow();
    Tessery::FailurePresenter* presenter = Tessery::WindowFailures::presenterOf(&window);
    ASSERT_NE(presenter, nullptr);
    TessUI::Dialogs::Handlers handlers;
    // The first alert shows a real application-modal box, has the worker warn while that box is
    // up, and waits until the presenter has the warning as told. It then deletes the box and
    // returns, which lets the queued warning show.
    handlers.showAlert = [&](QWidget* parent, const Alert& alert) {
        alerts.emplace_back(parent, alert);
        // Alerts after the first are only recorded, so the handler never nests a second box.
        if (alerts.size() > 1) {
            return;
        }
        // The first alert's box over the sheet, as it shows: what the worker tells
        // meanwhile waits for it.
        auto* box =
            new QMessageBox(QMessageBox::Warning, alert.title, alert.description, QMessageBox::Ok, parent);
        // Application-modal, so activeModalWidget() reports this box while it shows.
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == box; }));
        window.worker().warnUser(holdsNone, QStringLiteral("It may be another disk at its path."));
        EXPECT_TRUE(waitUntil([&] { return presenter->isTold(holdsNone); }));
        // The box is gone before the queued alert is shown, so that alert must find another
        // parent.
        delete box;
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    QDialog* sheet = settingsSheet(window);
    ASSERT_NE(sheet, nullptr);
    auto* add = sheet->findChild<QAbstractButton*>(QStringLiteral("add_pattern_button"));
    ASSERT_NE(add, nullptr);
    // The full disk refuses the added pattern, which yields the first alert over the sheet.
    fillDisk();
    add->click();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts[0].first, sheet);
    EXPECT_EQ(alerts[1].second.description, holdsNone);
    // The queued warning goes over the sheet, the same parent as the first alert, not over the
    // deleted box.
    EXPECT_EQ(alerts[1].first, sheet);
    disk.heal();
}

} // namespace
