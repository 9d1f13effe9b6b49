// What the user asked for in the window, refused by the disk beneath the document: each
// is told once, in the window's one voice, with the disk's reason and what to do. The
// document cannot grow (SQLite's page limit fails a write that needs a new page as a full
// disk does), and the table written to is filled up to its last page first, so that the
// write needs one.
#include "app/data/AppDefaults.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/DatabaseError.h"
#include "session_core/database/DocumentSettings.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

// Each value picks one branch of the single parameterized test below; every branch ends in the
// same one-alert check after the switch.
enum class Request { addShot, deleteShot, addPattern, changeCaptureFolder, testFolderName, rename };

// One row of the suite: name gives both the generated test name and what PrintTo shows, told is
// the exact alert description expected, and full picks which failure-reason check runs at the end.
struct FullDiskCase {
    const char* name;
    Request request;
    QString told;
    // The page limit refuses what needs a new page; a deletion frees pages, so a failing
    // drive refuses it instead.
    bool full = true;
};

// Lets GoogleTest print a case as its name, rather than as raw bytes, when an assertion in a
// parameterized run fails.
void PrintTo(const FullDiskCase& example, std::ostream* out) {
    *out << example.name;
}

// The message the delete case's trigger raises; the not-full check only asks that the alert's
// reason and suggestion contain it.
const QString refusal = QStringLiteral("The disk refused the write");

class FullDiskReliability : public ShellTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Keeps the guided set-up from coming up in front of the window; the guided test below
        // opens it from the menu itself.
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // The document may grow no further: the pages it has are all it gets, and the free
    // ones among them are taken.
    static void fillDisk(Tessery::SessionWorker& worker) {
        // Outside a transaction each filler insert commits on its own, so the rows that fit stay
        // when a later one is refused.
        worker.dbQueue().writeWithoutTransaction([](Database& db) {
            const std::int64_t pages =
                db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
            // Caps the file at its present size: with a page_count of 40, max_page_count becomes
            // 40 and any write that needs a 41st page fails as a full disk does.
            db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
            try {
                db.execute(QStringLiteral("CREATE TABLE filler (data BLOB)"));
            } catch (const Platform::Sql::DatabaseError&) {
                // If even the empty filler table needs a page the cap no longer allows, there are
                // no free pages left to take and nothing more is filled.
                return;
            }
            // Takes up the free pages inside the capped file; the count is unused here because the
            // blobs need no distinct names.
            fillWith(db, [](int size, int) {
                return QStringLiteral("INSERT INTO filler VALUES (zeroblob(%1))").arg(size);
            });
        });
    }

    // Fills `table`'s last page with rows of `insert` (given a size and a count), from
    // large to small, until none fits.
    static void fillWith(Database& db, const std::function<QString(int size, int count)>& insert) {
        // Rises with every attempted insert across all sizes, so it never repeats within one fill.
        int count = 0;
        // Large rows use up space quickly, and each smaller size then fits into what the larger
        // one left, down to single bytes. For example, once 2000-byte rows stop fitting, 500-byte
        // rows may still go into the rest of the last page.
        for (const int size : {2000, 500, 120, 30, 8, 1}) {
            try {
                // Only a refused insert ends this loop; every insert that succeeds is followed by
                // another of the same size.
                for (;;) {
                    db.execute(insert(size, ++count));
                }
            } catch (const Platform::Sql::DatabaseError& error) {
                // Any error other than running out of room fails the test, so a filler that breaks
                // for another reason is not taken for a full disk.
                EXPECT_EQ(error.storage(), Platform::Sql::DatabaseError::Storage::full) << error.what();
            }
        }
    }

    // Fills the rest of the table's last page, so that the request's real row needs a new page,
    // which the cap refuses. rest is placed inside VALUES after the name, so it must start with a
    // comma and supply the other columns.
    static void fillTable(Tessery::SessionWorker& worker, const QString& table, const QString& columns,
                          const QString& rest) {
        worker.dbQueue().writeWithoutTransaction([&](Database& db) {
            // Names unique across fills of the same table.
            static int serial = 0;
            fillWith(db, [&](int size, int) {
                // The leading tilde is what the checks' NOT LIKE '~%' uses to skip filler rows.
                // For example, serial 11 in base 36 is "b", so a size-30 row is named "~b"
                // followed by 30 x's.
                const QString name = QStringLiteral("~%1%2").arg(++serial, 0, 36).arg(QString(size, u'x'));
                return QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3'%4)").arg(table, columns, name, rest);
            });
        });
    }

    // Reads one integer, or -1 when the query yields no row.
    static std::int64_t count(Tessery::SessionWorker& worker, const QString& sql) {
        return worker.dbQueue().read(
            [&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
    }

    // Opens the document settings sheet from the menu and returns it. EXPECT is used because a
    // function that returns a value cannot ASSERT, so each caller asserts on the result itself.
    static QDialog* settingsSheet(Tessery::DocumentWindow& window) {
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("sessionSettings"));
        EXPECT_NE(item, nullptr);
        item->trigger();
        QDialog* sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }

    // A folder whose path is nearly as long as a path may be.
    QString deepFolder(char16_t letter) {
        QString path = folder.path();
        // Adds 14 levels of 240 letters, each with its slash, so the path grows by 3374 characters
        // beyond the test folder.
        for (int level = 0; level < 14; ++level) {
            path += QLatin1Char('/') + QString(240, QChar(letter));
        }
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

TEST_P(FullDiskReliability, whatTheUserAskedForIsToldWithTheDisksReasonAndWhatToDo) {
    const FullDiskCase& example = GetParam();
    // Every branch caps the disk only after the state it needs is in place (the Hero row, the open
    // sheet, the selected shot), so the set-up writes themselves are not refused.
    std::vector<Alert> alerts;
    const QString capture = deepFolder(u'c');
    TessUI::Dialogs::Handlers handlers;
    // Records alerts instead of showing them; the final check needs exactly one.
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    // Any folder chooser answers with the long capture folder, which the capture-folder case
    // relies on.
    handlers.chooseFolder = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
        return std::optional<QString>(capture);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Tessery::DocumentWindow& window = frontWindow();
    Tessery::SessionWorker& worker = window.worker();
    worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Hero')")); });
    // Hero's id, used to select that shot in the delete case.
    const std::int64_t hero = count(worker, QStringLiteral("SELECT id FROM shotlist WHERE name = 'Hero'"));
    // Counts real shots only; filler rows all start with the tilde.
    const QString shots = QStringLiteral("SELECT count(*) FROM shotlist WHERE name NOT LIKE '~%'");

    switch (example.request) {
    case Request::addShot: {
        // The disk is capped and the shotlist's last page filled before the action, so the new
        // shot's row needs a page that cannot be had.
        fillDisk(worker);
        fillTable(worker, QStringLiteral("shotlist"), QStringLiteral("name"), QString());
        auto* item = window.findChild<QAction*>(QStringLiteral("addShot"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        // Only Hero remains, so the new shot was not stored.
        EXPECT_EQ(count(worker, shots), 1);
        break;
    }
    case Request::deleteShot: {
        worker.window().setNavigation(Tessery::ContentViewSelection::shot(hero));
        auto* button = window.findChild<QAbstractButton*>(QStringLiteral("deleteShot"));
        ASSERT_NE(button, nullptr);
        // The button becomes enabled only once the selection reaches it; clicking earlier would do
        // nothing, and no alert would come.
        ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
        // Every delete on shotlist is aborted with the refusal message, which the alert must then
        // carry.
        worker.dbQueue().write([](Database& db) {
            db.execute(QStringLiteral(
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON shotlist BEGIN SELECT RAISE(ABORT, "
                           "'%1'); END")
                           .arg(refusal));
        });
        button->click();
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        // Hero is still there after the refused delete.
        EXPECT_EQ(count(worker, shots), 1);
        break;
    }
    case Request::addPattern: {
        QDialog* sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        // Counted before the filler goes in, so it holds only the document's own patterns.
        const std::int64_t patterns = count(worker, QStringLiteral("SELECT count(*) FROM matchingPattern"));
        fillDisk(worker);
        fillTable(worker, QStringLiteral("matchingPattern"), QStringLiteral("name, pattern, isOutput"),
                  QStringLiteral(", '', 0"));
        auto* add = sheet->findChild<QAbstractButton*>(QStringLiteral("add_pattern_button"));
        ASSERT_NE(add, nullptr);
        add->click();
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        // The refused add left the number of real patterns unchanged.
        EXPECT_EQ(
            count(worker, QStringLiteral("SELECT count(*) FROM matchingPattern WHERE name NOT LIKE '~%'")),
            patterns);
        break;
    }
    case Request::changeCaptureFolder: {
        QDialog* sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* control = sheet->findChild<QWidget*>(QStringLiteral("capture_folder_control"));
        ASSERT_NE(control, nullptr);
        auto* popUp = control->findChild<QComboBox*>();
        ASSERT_NE(popUp, nullptr);
        // With the output folder beside it, the settings no longer fit on their page.
        using Settings = Keelstone::DocumentSettings;
        // Written before fillDisk, so this write itself is not refused.
        Settings::setFolder(&Settings::outputFolder, QUrl::fromLocalFile(deepFolder(u'o')), worker.baseURL(),
                            worker.dbQueue());
        fillDisk(worker);
        // Activating the Choose… entry runs the folder chooser, which answers with the long
        // capture path.
        emit popUp->activated(popUp->findText(QStringLiteral("Choose…")));
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        // No capture folder was stored.
        EXPECT_EQ(count(worker, QStringLiteral("SELECT count(*) FROM documentSettings WHERE "
                                               "captureFolderBookmark IS NOT NULL")),
                  0);
        // The pop-up shows what the document keeps: no folder, not the one refused.
        EXPECT_EQ(popUp->findText(QFileInfo(capture).fileName()), -1) << popUp->currentText().toStdString();
        break;
    }
    case Request::testFolderName: {
        QDialog* sheet = settingsSheet(window);
        ASSERT_NE(sheet, nullptr);
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("test_folder_field"));
        ASSERT_NE(field, nullptr);
        using Settings = Keelstone::DocumentSettings;
        Settings::setFolder(&Settings::outputFolder, QUrl::fromLocalFile(deepFolder(u'o')), worker.baseURL(),
                            worker.dbQueue());
        fillDisk(worker);
        // Every keystroke writes the name, and every one is refused: told once.
        for (const int length : {1500, 1501, 1502}) {
            const QString typed(length, u't');
            field->setText(typed);
            // setText does not emit textEdited, so the signal is raised by hand, as the user's
            // typing would raise it.
            emit field->textEdited(typed);
        }
        ASSERT_FALSE(alerts.empty());
        // The single settings row still has no test folder name.
        EXPECT_EQ(
            count(worker, QStringLiteral("SELECT count(*) FROM documentSettings WHERE testFolderName IS "
                                         "NULL")),
            1);
        break;
    }
    case Request::rename: {
        Tessery::ShotlistOverviewView* overview = shownOverview(window, 1);
        ASSERT_NE(overview, nullptr);
        Tessery::ShotlistOverviewModel* model = overview->model();
        fillDisk(worker);
        // The name is 20000 characters ("Hero " is 5 characters, repeated 4000 times), too long
        // for the capped file.
        model->setData(model->index(0, Tessery::ShotlistOverviewModel::shotName),
                       QStringLiteral("Hero ").repeated(4000));
        // Checked straight after setData with no wait, so the alert must have come before setData
        // returned.
        ASSERT_FALSE(alerts.empty());
        // The old name is kept.
        EXPECT_EQ(count(worker, QStringLiteral("SELECT count(*) FROM shotlist WHERE name = 'Hero'")), 1);
        break;
    }
    }

    // Exactly one alert per request, whichever branch ran, including the three refused edits of
    // the test folder name.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Untitled"));
    EXPECT_EQ(alerts[0].description, example.told);
    // Reason and suggestion are joined so the checks hold whichever of the two carries the closing
    // sentence; trimmed drops the joining space when the suggestion is empty.
    const QString told = (alerts[0].failureReason + u' ' + alerts[0].recoverySuggestion).trimmed();
    // Cases with full set check the disk-full wording; the delete case checks for its trigger's
    // message instead.
    if (example.full) {
        EXPECT_TRUE(alerts[0].failureReason.startsWith(QStringLiteral(
            "There isn’t enough space on the disk to record the changes. The disk that holds the "
            "folder “")))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("Make space on that disk, then try again.")))
            << told.toStdString();
    } else {
        EXPECT_TRUE(told.contains(refusal)) << told.toStdString();
    }
}

// The last argument names each generated test after its case, e.g.
// Requests/FullDiskReliability.whatTheUserAskedForIsToldWithTheDisksReasonAndWhatToDo/AddShot.
INSTANTIATE_TEST_SUITE_P(
    Requests, FullDiskReliability,
    ::testing::Values(
        FullDiskCase{"AddShot", Request::addShot, QStringLiteral("The shot could not be added.")},
        FullDiskCase{"DeleteShot", Request::deleteShot, QStringLiteral("The shot could not be deleted."),
                     false},
        FullDiskCase{"AddPattern", Request::addPattern, QStringLiteral("The pattern could not be added.")},
        FullDiskCase{"ChangeCaptureFolder", Request::changeCaptureFolder,
                     QStringLiteral("The capture folder could not be changed.")},
        FullDiskCase{"TestFolderName", Request::testFolderName,
                     QStringLiteral("The test folder name could not be changed.")},
        FullDiskCase{"Rename", Request::rename,
                     QStringLiteral("The record could not be saved, please try again.")}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// The guided set-up writes the patterns as it opens and the output pattern again on
// every keystroke of the recipe's name: on a full disk each is told once, not once per
// write, until one is stored again.
class FullDiskGuidedSetUp : public FullDiskReliability {};

TEST_F(FullDiskGuidedSetUp, eachRefusedPatternIsToldOnceUntilOneIsStored) {
    std::vector<Alert> alerts;
    // Only alerts are overridden here; the guided set-up needs no file or folder chooser.
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); }});
    Tessery::DocumentWindow& window = frontWindow();
    Tessery::SessionWorker& worker = window.worker();
    // The disk is capped and matchingPattern's last page filled before the set-up opens, so its
    // very first pattern writes are refused.
    fillDisk(worker);
    fillTable(worker, QStringLiteral("matchingPattern"), QStringLiteral("name, pattern, isOutput"),
              QStringLiteral(", '', 0"));
    auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("guidedImport"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QWidget* wizard = nullptr;
    QLineEdit* recipe = nullptr;
    // The wizard and its recipe field must both exist, and the field must be shown, before
    // anything is typed.
    ASSERT_TRUE(waitUntil([&] {
        wizard = window.findChild<QWidget*>(QStringLiteral("matching_pattern_wizard"));
        recipe = window.findChild<QLineEdit*>(QStringLiteral("wizard_recipe_field"));
        return wizard != nullptr && recipe != nullptr && recipe->isVisible();
    }));
    // Waits until the wizard reports at least the given number of finished pattern writes, so
    // alerts are counted only after those writes have been answered; on a timeout it reports how
    // far it got.
    const auto settled = [&](int writes) {
        const auto finished = [&] { return wizard->property("finishedWrites").toInt(); };
        const bool done = waitUntil([&] { return finished() >= writes; });
        EXPECT_TRUE(done) << finished() << " of " << writes;
        return done;
    };
    // The capture and the output pattern as it opens.
    ASSERT_TRUE(settled(2));
    recipe->setFocus();
    // Five keystrokes, so five output-pattern writes, each of them refused.
    QTest::keyClicks(recipe, QStringLiteral("Print"));
    ASSERT_TRUE(settled(2 + 5));
    // Counts the alerts with the given description.
    const auto told = [&](const QString& message) {
        return std::count_if(alerts.begin(), alerts.end(),
                             [&](const Alert& alert) { return alert.description == message; });
    };
    const QString output = QStringLiteral("The output pattern could not be set.");
    // Five refusals of the output pattern, told once.
    EXPECT_EQ(told(output), 1);
    // The capture pattern may be told once or not at all, but not more than once.
    EXPECT_LE(told(QStringLiteral("The capture pattern could not be set.")), 1);

    // Stored again once the disk has room, and refused again: told again.
    worker.dbQueue().writeWithoutTransaction(
        [](Database& db) { db.execute(QStringLiteral("PRAGMA max_page_count = 1000000")); });
    QTest::keyClicks(recipe, QStringLiteral("s"));
    // With the cap lifted, the sixth keystroke's write is stored; that stored write is what lets
    // the next refusal be told again.
    ASSERT_TRUE(settled(2 + 6));
    // Caps the file again at its new size and refills the table, so the writes that follow are
    // refused once more.
    worker.dbQueue().writeWithoutTransaction([](Database& db) {
        const std::int64_t pages =
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    fillTable(worker, QStringLiteral("matchingPattern"), QStringLiteral("name, pattern, isOutput"),
              QStringLiteral(", '', 0"));
    // The text is 33 characters, so 33 more writes, for 41 in all.
    QTest::keyClicks(recipe, QStringLiteral(" Long Recipe Name That Needs Room"));
    ASSERT_TRUE(settled(2 + 6 + 33));
    // The second run of refusals is told once more, for two in all.
    EXPECT_EQ(told(output), 2);
}

} // namespace
