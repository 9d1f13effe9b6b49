// Saving and opening through the real window: its File menu, the real save dialog and
// the alerts, so each fault is caught where the user meets it.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/tests/SaveDialogUser.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/TestFiles.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ShellTesting::SaveDialogUser;
using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;
using TessUI::Dialogs::FileChoice;
using TessUI::Dialogs::FileRequest;
using TessUI::Dialogs::Question;

// Fixture for tests that drive a real DocumentWindow through its menu actions. Dialogs are
// replaced for the length of a ScopedDialogOverride, so each question is answered by index and
// each alert is recorded rather than shown. The scene, controller, folder and defaults used here
// are members the tests take from ShellTest, along with helpers such as newWindow and
// savedDocument.
class DocumentSafetyTest : public ShellTest {
protected:
    void SetUp() override {
        // The base setup has to run first, because it is what provides the defaults store written
        // on the next line.
        ShellTest::SetUp();
        // Every test in this fixture starts with guided import turned off.
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // A window whose document has one shot more than its file, so it is edited.
    void edit(Tessery::DocumentWindow& window) {
        // Adding one shot through the window's worker makes the document differ from its file. A
        // file saved with two shots then saves as three, and the later shots() checks rely on that
        // number.
        DocumentTesting::finish(window.worker().shotlist().addShot());
        // The edited flag is not set at once, so this polls for it. If it never turns true, the
        // assertion ends the caller's test.
        ASSERT_TRUE(waitUntil([&] { return window.document()->isEdited(); }));
    }

    // Finds the action by its object name among the menu bar's descendants. A missing name fails
    // the test with that name in the message, but nullptr is still returned to the caller.
    static QAction* menuItem(Tessery::DocumentWindow& window, const char* name) {
        auto* item = window.menuBar()->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

    // The saved document opened in a window and edited.
    Tessery::DocumentWindow& editedWindowOf(const QString& path) {
        // openPath is called with no window that asked for the file. The EXPECT records a failure,
        // and the throw then ends the test, since no reference can be returned on failure.
        Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            throw std::runtime_error("no window");
        }
        edit(*window);
        return *window;
    }

    // Counts shot rows by running the sqlite3 command line against the file. This reads what is on
    // disk, not what the window holds. Output that is not a number converts to 0.
    static std::int64_t shots(const QString& path) {
        return DocumentTesting::sqliteCli(path, QStringLiteral("SELECT count(*) FROM shotlist;"))
            .trimmed()
            .toLongLong();
    }
};

// A never-saved document is saved by one of three roads, and on each road the user types a name
// without the extension while that name plus ".shotlist" already exists. Each road is run once
// keeping the existing file and once replacing it, giving six cases in all.
TEST_F(DocumentSafetyTest, ANameTypedWithoutTheExtensionIsAskedAboutBeforeItsFileIsReplaced) {
    enum class Road { save, saveAs, closeAnswerSave };
    const struct {
        Road road;
        bool replace;
    } cases[] = {{Road::save, false}, {Road::saveAs, false}, {Road::closeAnswerSave, false},
                 {Road::save, true},  {Road::saveAs, true},  {Road::closeAnswerSave, true}};
    for (const auto& example : cases) {
        // The road is printed as its enum index: 0 for save, 1 for saveAs, 2 for closeAnswerSave.
        SCOPED_TRACE(testing::Message() << int(example.road) << (example.replace ? " replace" : " keep"));
        // The dialog opens in the home folder for a document never saved.
        const QString existing = QDir::home().filePath(QStringLiteral("Spring Shoot.shotlist"));
        // QFile::copy does not overwrite an existing target, so the old file is removed first. The
        // copy holds three shots, which lets shots() tell it apart from the new document's one.
        QFile::remove(existing);
        ASSERT_TRUE(QFile::copy(savedDocument(QStringLiteral("Earlier.shotlist"), 3), existing));
        Tessery::DocumentWindow& window = newWindow();
        edit(window);

        TessUI::Dialogs::Handlers handlers;
        // Only the close road is expected to ask the app's own question. It is answered with its
        // first button, which must read "Save", so closing leads into the save dialog.
        handlers.ask = [](QWidget*, const Question& question) {
            EXPECT_EQ(question.buttons.front(), QStringLiteral("Save")) << question.text.toStdString();
            return std::optional<int>(0);
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        // Works the real save dialog: it types the name, answers the dialog's replace question
        // with example.replace, and records how many dialogs and questions it met.
        SaveDialogUser user(QStringLiteral("Spring Shoot"), example.replace);
        switch (example.road) {
        case Road::save:
            menuItem(window, "file_save")->trigger();
            break;
        case Road::saveAs:
            menuItem(window, "file_save_as")->trigger();
            break;
        case Road::closeAnswerSave:
            window.close();
            break;
        }

        // Exactly one dialog is expected and exactly one replace question, so the app must not ask
        // again about the extended name after the dialog has asked.
        EXPECT_EQ(user.dialogs, 1);
        ASSERT_EQ(user.questions.size(), 1);
        EXPECT_TRUE(
            user.questions.front().startsWith(QStringLiteral("Spring Shoot.shotlist already exists.")))
            << user.questions.front().toStdString();
        // When replaced, the file holds the new document's single added shot. When kept, it still
        // holds the three that were copied in.
        EXPECT_EQ(shots(existing), example.replace ? 1 : 3);
        // On the close road a replaced save also closes the window, so the document's URL is only
        // checked on the other two roads.
        if (example.replace && example.road != Road::closeAnswerSave) {
            EXPECT_EQ(window.document()->fileURL(), existing);
        }
        // Only the close road with replace ends with no windows. Declining the replace cancels the
        // save, and with it the close.
        const bool closed = example.replace && example.road == Road::closeAnswerSave;
        EXPECT_EQ(scene->windows().empty(), closed);
        // Discarding every document and waiting until no window is left means the next case's
        // newWindow starts from a fresh, unsaved document.
        for (Platform::Document* document : controller->documents()) {
            controller->discard(*document);
        }
        ASSERT_TRUE(waitUntil([&] { return scene->windows().empty(); }));
    }
}

// The extension typed in capitals is the document's: the dialog asks about that file, and
// it is the file written, not another beside it.
TEST_F(DocumentSafetyTest, AnExtensionTypedInCapitalsSavesTheFileTheDialogAskedAbout) {
    // The same check with the extension typed in capitals, run once keeping and once replacing the
    // existing "Up.SHOTLIST".
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        const QString existing = QDir::home().filePath(QStringLiteral("Up.SHOTLIST"));
        QFile::remove(existing);
        ASSERT_TRUE(QFile::copy(savedDocument(QStringLiteral("Earlier.shotlist"), 3), existing));
        Tessery::DocumentWindow& window = newWindow();
        edit(window);
        QStringList asked;
        // Any question from the app itself is recorded and answered with index 1. The test expects
        // none, because the dialog's replace question is the only one.
        const TessUI::Dialogs::ScopedDialogOverride dialogs({.ask = [&](QWidget*, const Question& question) {
            asked << question.text;
            return std::optional<int>(1);
        }});
        SaveDialogUser user(QStringLiteral("Up.SHOTLIST"), replace);
        menuItem(window, "file_save_as")->trigger();

        EXPECT_EQ(user.dialogs, 1);
        ASSERT_EQ(user.questions.size(), 1);
        EXPECT_TRUE(user.questions.front().startsWith(QStringLiteral("Up.SHOTLIST already exists.")))
            << user.questions.front().toStdString();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        EXPECT_EQ(shots(existing), replace ? 1 : 3);
        // Only "Up.SHOTLIST" matches "Up.*", which shows no lowercase-extension file was written
        // beside it in either case.
        EXPECT_EQ(QDir::home().entryList({QStringLiteral("Up.*")}, QDir::Files), QStringList{"Up.SHOTLIST"});
        if (replace) {
            EXPECT_EQ(window.document()->fileURL(), existing);
        }
        for (Platform::Document* document : controller->documents()) {
            controller->discard(*document);
        }
        ASSERT_TRUE(waitUntil([&] { return scene->windows().empty(); }));
    }
}

// Revert with the saved file gone says what is left to do, in a paragraph of its own.
TEST_F(DocumentSafetyTest, RevertAfterTheFileWasDeletedSaysWhatToDoNext) {
    // The file is saved with two shots, opened and edited, and only then deleted, so the window
    // still believes it has a file.
    const QString path = savedDocument(QStringLiteral("Gone.shotlist"), 2);
    Tessery::DocumentWindow& window = editedWindowOf(path);
    ASSERT_TRUE(QFile::remove(path));
    std::vector<TessUI::Dialogs::Alert> alerts;
    // Alerts are collected in a vector so that a second alert would be counted. Any question is
    // answered with its first button.
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); },
         .ask = [](QWidget*, const Question&) { return std::optional<int>(0); }});
    menuItem(window, "file_revert")->trigger();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The document could not be reverted."));
    // The file name appears inside curly quotes.
    EXPECT_TRUE(alerts[0].failureReason.contains(QStringLiteral("“Gone.shotlist”")))
        << alerts[0].failureReason.toStdString();
    EXPECT_TRUE(alerts[0].recoverySuggestion.contains(QStringLiteral("Save As…")))
        << alerts[0].recoverySuggestion.toStdString();
    // A failed revert leaves the unsaved changes in the window.
    EXPECT_TRUE(window.document()->isEdited());
}

// Another program keeps the document open in WAL mode and commits into its log without
// a checkpoint: the file's own bytes are as they were, but what SQLite reads of it is
// not, and Save asks before replacing those rows.
TEST_F(DocumentSafetyTest, CommitsAnotherProgramKeepsInItsLogAreReplacedOnlyAfterAsking) {
    // A sqlite3 process holds the file open on its standard input for the length of the test,
    // playing the part of another program.
    const QString path = savedDocument(QStringLiteral("Logged.shotlist"), 2);
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {path});
    ASSERT_TRUE(other.waitForStarted());
    QByteArray said;
    // Polls the process output until the marker appears. Output is added to `said` as it arrives,
    // so text read during an earlier wait is not lost, and `said` is also what the failure
    // messages print.
    const auto answered = [&](const QByteArray& mark) {
        return waitUntil([&] {
            said += other.readAllStandardOutput();
            return said.contains(mark);
        });
    };
    other.write("PRAGMA journal_mode = WAL;\nPRAGMA wal_autocheckpoint = 0;\nSELECT 'ready';\n");
    ASSERT_TRUE(answered("ready")) << said.toStdString();
    Tessery::DocumentWindow& window = editedWindowOf(path);
    // The bytes are taken before the other program's insert. The assertion after the insert then
    // proves the main file is unchanged, so the change can only be found through what SQLite
    // reads.
    const QByteArray bytes = Testing::readFile(path);
    other.write("INSERT INTO shotlist (name, status) VALUES ('Theirs', 0);\nSELECT 'inserted';\n");
    ASSERT_TRUE(answered("inserted")) << said.toStdString();
    ASSERT_EQ(Testing::readFile(path), bytes);

    // Answering index 1 declines the save, and the 'theirs=1' check afterwards confirms that their
    // committed row survived.
    std::optional<Question> asked;
    const TessUI::Dialogs::ScopedDialogOverride dialogs({.ask = [&](QWidget*, const Question& question) {
        asked = question;
        return std::optional<int>(1);
    }});
    menuItem(window, "file_save")->trigger();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->text, QStringLiteral("“Logged.shotlist” has been changed by another application."));
    // The query goes through the other process, so it sees that process's own logged commit.
    other.write("SELECT 'theirs=' || count(*) FROM shotlist WHERE name = 'Theirs';\n");
    EXPECT_TRUE(answered("theirs=1")) << said.toStdString();
    // Closing stdin lets sqlite3 reach end of input and exit.
    other.closeWriteChannel();
    other.waitForFinished();
}

TEST_F(DocumentSafetyTest, AFileChangedByAnotherApplicationIsReplacedOnlyAfterAskingAgain) {
    // Each case gets its own file name through the %1 argument, so the two cases never share a
    // file.
    for (const bool saveAnyway : {false, true}) {
        SCOPED_TRACE(saveAnyway);
        const QString path = savedDocument(QStringLiteral("Shared %1.shotlist").arg(int(saveAnyway)), 2);
        Tessery::DocumentWindow& window = editedWindowOf(path);
        // Another program (or another machine on the shared folder) saves it meanwhile.
        DocumentTesting::sqliteCli(
            path, QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Theirs', 0);"));

        std::optional<Question> asked;
        TessUI::Dialogs::Handlers handlers;
        handlers.ask = [&](QWidget*, const Question& question) {
            asked = question;
            // Index 0 is "Save Anyway" and index 1 is "Cancel", matching the button check below.
            return std::optional<int>(saveAnyway ? 0 : 1);
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        menuItem(window, "file_save")->trigger();

        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(
            asked->text,
            QStringLiteral("“%1” has been changed by another application.").arg(QFileInfo(path).fileName()));
        EXPECT_EQ(asked->buttons, (QStringList{"Save Anyway", "Cancel"}));
        // Their shot is kept unless the user chose to replace it with this window's three.
        EXPECT_EQ(shots(path), 3);
        EXPECT_EQ(DocumentTesting::sqliteCli(
                      path, QStringLiteral("SELECT count(*) FROM shotlist WHERE name = 'Theirs';"))
                      .trimmed(),
                  saveAnyway ? QStringLiteral("0") : QStringLiteral("1"));
        // Only a save that went ahead clears the edited flag.
        EXPECT_EQ(window.document()->isEdited(), !saveAnyway);
        // Discarding lets the window go without a close question before the next case.
        controller->discard(*window.document());
    }
}

// The file is written off the main thread while the window goes on with its events; a
// close that arrives meanwhile waits for the save and then closes the saved document
// without a question. The file is whole and alone: no journal or WAL beside it.
TEST_F(DocumentSafetyTest, AWindowClosedWhileItsDocumentIsSavedClosesOnceTheFileIsWhole) {
    const QString path = savedDocument(QStringLiteral("Closing.shotlist"), 2);
    Tessery::DocumentWindow& window = editedWindowOf(path);
    // QPointer turns null once the window is deleted, so the test can wait for that without
    // keeping a dangling reference.
    const QPointer<Tessery::DocumentWindow> held(&window);
    int questions = 0;
    TessUI::Dialogs::Handlers handlers;
    // Every question is counted. The test expects none, because the queued close must find the
    // document already saved.
    handlers.ask = [&](QWidget*, const Question&) {
        ++questions;
        return std::optional<int>(1);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // Posted before the save starts, so it arrives while the file is written.
    QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    menuItem(window, "file_save")->trigger();

    // Three shots: the two saved before, plus the one added by edit().
    EXPECT_EQ(shots(path), 3);
    // Checks that the file was left without a journal, WAL or shared-memory file beside it after
    // the save.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(companion))) << companion;
    }
    // Bytes 18 and 19 of the header: 1 is the rollback journal, 2 would be WAL.
    EXPECT_EQ(DocumentTesting::readFile(path).mid(18, 2), QByteArray("\x01\x01", 2));
    // The window is deleted only after the save, and the checks above ran before it went.
    ASSERT_TRUE(waitUntil([&] { return held.isNull(); }));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(scene->windows().empty());
}

// Closes that arrive while File > Save writes wait for it as one: the window closes once
// the file holds the document, and stays (showing why) when the save failed.
TEST_F(DocumentSafetyTest, ClosesArrivingWhileASaveWritesCloseTheWindowOnlyIfTheSaveWroteIt) {
    // A save that succeeds lets the queued closes close the window, and a save that fails keeps
    // the window open.
    const struct {
        bool saveFails;
        bool closed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.saveFails);
        // Each case gets its own folder, so the mount made in the failing case covers only that
        // case's place.
        const QString place = folder.filePath(QStringLiteral("place %1").arg(int(example.saveFails)));
        ASSERT_TRUE(QDir().mkpath(place));
        // A disk of its own, filled while the document is open: the write fails on the
        // saving thread, with the document still where it was opened from.
        if (example.saveFails &&
            !(::unshare(CLONE_NEWNS) == 0 &&
              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              ::mount("tmpfs", QFile::encodeName(place).constData(), "tmpfs", 0, "size=1m") == 0)) {
            ADD_FAILURE() << "no private tmpfs could be mounted for the full disk";
            continue;
        }
        const QString path = place + QStringLiteral("/Twice.shotlist");
        // The document is copied into place and the original removed, so the window opens the file
        // on the small disk and nothing else.
        const QString saved = savedDocument(QStringLiteral("Twice.shotlist"), 2);
        ASSERT_TRUE(QFile::copy(saved, path));
        ASSERT_TRUE(QFile::remove(saved));
        Tessery::DocumentWindow& window = editedWindowOf(path);
        const QPointer<Tessery::DocumentWindow> held(&window);
        // The disk is filled only after the document is open, so opening succeeds and the later
        // write is the step that fails.
        if (example.saveFails) {
            QFile filler(place + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Writes 4096-byte blocks until a write comes up short or a flush fails, which leaves
            // no room for the save.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        int questions = 0;
        int alerts = 0;
        TessUI::Dialogs::Handlers handlers;
        handlers.ask = [&](QWidget*, const Question&) {
            ++questions;
            return std::optional<int>(1);
        };
        handlers.showAlert = [&](QWidget*, const Alert&) { ++alerts; };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        // Posted before the save starts, so both arrive while the file is written.
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        menuItem(window, "file_save")->trigger();

        // A failed save shows one alert. The two closes must not add alerts of their own.
        EXPECT_EQ(alerts, example.saveFails ? 1 : 0);
        if (example.closed) {
            ASSERT_TRUE(waitUntil([&] { return held.isNull(); }));
            EXPECT_EQ(shots(path), 3);
        } else {
            // Whatever was queued has run by now.
            ASSERT_TRUE(Testing::runPosted());
            ASSERT_FALSE(held.isNull());
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.document()->isEdited());
            // The failed save leaves the changes in place, so the document is discarded to let the
            // window close.
            controller->discard(*window.document());
        }
        EXPECT_EQ(questions, 0);
        ASSERT_TRUE(waitUntil([&] { return scene->windows().empty(); }));
        // MNT_DETACH unmounts lazily, so the tmpfs is detached even while a file on it is still
        // open.
        if (example.saveFails) {
            ::umount2(QFile::encodeName(place).constData(), MNT_DETACH);
        }
    }
}

// A close that arrives while the window's close question is showing is the same close:
// the question is asked once and the window closes once. (QWidget::close already refuses
// to nest; the scene's own close must as well.)
TEST_F(DocumentSafetyTest, AWindowClosedAgainWhileItAsksAboutItsChangesAsksOnce) {
    const QString path = savedDocument(QStringLiteral("Asked.shotlist"), 2);
    Tessery::DocumentWindow& window = editedWindowOf(path);
    const QPointer<Tessery::DocumentWindow> held(&window);
    int questions = 0;
    std::optional<bool> closedInside;
    TessUI::Dialogs::Handlers handlers;
    // From inside the first question, the scene is asked to close the same window again, and its
    // answer is recorded. Answering index 1 then closes the window without saving, which is why
    // the file still holds two shots.
    handlers.ask = [&](QWidget*, const Question&) {
        if (++questions == 1) {
            closedInside = scene->closeDocument(window);
        }
        return std::optional<int>(1);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // The outer close reports success.
    EXPECT_TRUE(window.close());
    // The nested close must return false, not nullopt. That shows it was called and that it
    // refused.
    EXPECT_EQ(closedInside, std::optional(false));
    EXPECT_EQ(questions, 1);
    ASSERT_TRUE(waitUntil([&] { return held.isNull(); }));
    EXPECT_EQ(shots(path), 2);
}

// A window that closes while a file it asked for is read is not the failure's parent.
TEST_F(DocumentSafetyTest, AFailedOpenWhoseWindowClosedMeanwhileAlertsWithoutIt) {
    // A plain-text file with a shotlist name, so opening it fails only after the file has been
    // read.
    const QString path = folder.filePath(QStringLiteral("notes.shotlist"));
    DocumentTesting::writeFile(path, "just some text\n");
    Tessery::DocumentWindow& window = newWindow();
    QPointer<Tessery::DocumentWindow> held(&window);
    // The optional tells apart "no alert shown" (nullopt) from "alert shown with a null parent".
    std::optional<QWidget*> parent;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget* over, const Alert&) { parent = over; };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // Arrives while the file is copied and checked.
    QMetaObject::invokeMethod(
        scene.get(),
        [this, &held] {
            controller->discard(*held->document());
            delete held.data();
        },
        Qt::QueuedConnection);
    // The window is passed as the one that asked for the file. It is gone by the time the failure
    // is reported.
    EXPECT_EQ(scene->openPath(path, &window), nullptr);
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(parent, std::optional<QWidget*>(nullptr));
}

TEST_F(DocumentSafetyTest, AReadOnlyFileIsRefusedWithAnAlertThatNamesIt) {
    const QString path = savedDocument(QStringLiteral("Locked.shotlist"), 2);
    // The file is made read-only before it is opened, so the window opens it and only the save
    // meets the restriction.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    Tessery::DocumentWindow& window = editedWindowOf(path);
    std::optional<Alert> shown;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { shown = alert; };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    menuItem(window, "file_save")->trigger();

    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->description, QStringLiteral("The document “Locked.shotlist” couldn’t be saved."));
    EXPECT_EQ(shown->failureReason, QStringLiteral("The file “Locked.shotlist” is read-only."));
    // Told by the window of the document, under its name.
    EXPECT_EQ(shown->title, window.document()->displayName());
    EXPECT_FALSE(shown->recoverySuggestion.isEmpty());
    // The file still holds its two shots, and the window keeps its changes.
    EXPECT_EQ(shots(path), 2);
    EXPECT_TRUE(window.document()->isEdited());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The save must not have changed the file's permission bits, which stay at 0444.
    EXPECT_EQ(info.st_mode & 0777, 0444U);
}

TEST_F(DocumentSafetyTest, AFailedSaveSaysWhichFileAndWhyInPlainWords) {
    // A disk that fills up, and a folder that went away while the document was open.
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // The mount is tried once for both cases. If it fails, only the disk case is skipped.
    bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=512k") == 0;
    const QString gone = folder.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    // Each case names a folder and the failure reason expected for a save into it.
    const struct {
        QString folder;
        QString reason;
    } cases[] = {
        {disk, QStringLiteral("There isn’t enough space on the disk.")},
        {gone, QStringLiteral("The folder “%1” doesn’t exist.").arg(gone)},
    };
    // For each case, the document is opened from the case's folder, the fault is caused, and then
    // both Save and Save As into that folder are tried.
    for (const auto& example : cases) {
        if (example.folder == disk && !mounted) {
            ADD_FAILURE() << "no private tmpfs could be mounted for the full disk";
            continue;
        }
        SCOPED_TRACE(example.folder.toStdString());
        const QString path = example.folder + QStringLiteral("/Shoot.shotlist");
        ASSERT_TRUE(QFile::copy(savedDocument(QStringLiteral("Shoot.shotlist"), 1), path));
        // The fixture's copy is removed, so the document exists only in the case's folder.
        QFile::remove(folder.filePath(QStringLiteral("Shoot.shotlist")));
        Tessery::DocumentWindow& window = editedWindowOf(path);
        // The disk is filled, or the folder removed, after opening, so only saving meets the
        // fault.
        if (example.folder == disk) {
            QFile filler(disk + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        } else {
            ASSERT_TRUE(QDir(gone).removeRecursively());
        }
        std::optional<Alert> shown;
        QStringList questions;
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [&](QWidget*, const Alert& alert) { shown = alert; };
        // Questions are recorded and answered with index 1. For the removed folder this declines
        // the save, which is why no alert follows.
        handlers.ask = [&](QWidget*, const Question& question) {
            questions << question.text;
            return std::optional<int>(1);
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        menuItem(window, "file_save")->trigger();

        if (example.folder == gone) {
            // Where the document no longer is, Save asks before it writes anything.
            EXPECT_EQ(questions,
                      QStringList{QStringLiteral("“Shoot.shotlist” is no longer where it was opened from.")});
            EXPECT_FALSE(shown.has_value());
        } else {
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(shown->description, QStringLiteral("The document “Shoot.shotlist” couldn’t be saved."));
            EXPECT_EQ(shown->failureReason, example.reason);
            for (const QString& text :
                 {shown->title, shown->description, shown->failureReason, shown->recoverySuggestion}) {
                // None of the alert's four texts may carry raw system wording such as these two
                // fragments.
                EXPECT_FALSE(text.contains(QStringLiteral("NS"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("error 13"))) << text.toStdString();
            }
            // What to do next, in a paragraph of its own.
            EXPECT_TRUE(shown->recoverySuggestion.contains(QStringLiteral("Save As")))
                << shown->recoverySuggestion.toStdString();
        }

        // Save As into the same folder says the same of the new file.
        shown.reset();
        const QString other = example.folder + QStringLiteral("/Other.shotlist");
        const TessUI::Dialogs::ScopedDialogOverride saveAs(
            {.saveFile = [&](QWidget*, const FileRequest& request) {
                return std::optional<FileChoice>(FileChoice{other, request.filters.front()});
            }});
        menuItem(window, "file_save_as")->trigger();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->description, QStringLiteral("The document “Other.shotlist” couldn’t be saved."));
        // For the full disk, only a non-empty reason is required. For the removed folder, the
        // reason must be the same one as before.
        EXPECT_FALSE(shown->failureReason.isEmpty());
        if (example.folder == gone) {
            EXPECT_EQ(shown->failureReason, example.reason);
        }
        EXPECT_TRUE(shown->recoverySuggestion.contains(QStringLiteral("Save As")))
            << shown->recoverySuggestion.toStdString();
        // After both failures the window still holds its changes, and discarding clears the way
        // for the next case.
        EXPECT_TRUE(window.document()->isEdited());
        controller->discard(*window.document());
    }
    if (mounted) {
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    }
}

TEST_F(DocumentSafetyTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    const QString shotlist = savedDocument(QStringLiteral("Source.shotlist"), 1);
    // Returns a maker that copies the one-shot source to a path and then runs the given SQL on the
    // copy. The source is captured by reference and the SQL by value. An ASSERT inside the maker
    // returns only from the maker.
    const auto copyWith = [&](const QString& sql) {
        return [&shotlist, sql](const QString& path) {
            ASSERT_TRUE(QFile::copy(shotlist, path));
            DocumentTesting::sqliteCli(path, sql);
        };
    };
    // Each case makes a file in its own way and gives the reason the open alert must start with.
    const struct {
        QString name;
        std::function<void(const QString&)> make;
        QString reason;
    } cases[] = {
        {QStringLiteral("notes.shotlist"),
         [](const QString& path) { DocumentTesting::writeFile(path, "just some text\n"); },
         QStringLiteral("The file is not a shotlist document.")},
        {QStringLiteral("missing.shotlist"), [](const QString&) {},
         QStringLiteral("The file “missing.shotlist” doesn’t exist.")},
        {QStringLiteral("newer.shotlist"),
         copyWith(QStringLiteral("INSERT INTO grdb_migrations VALUES ('v99');")),
         QStringLiteral("The shotlist was made by a newer version of Tessery.")},
        {QStringLiteral("damaged.shotlist"), copyWith(QStringLiteral("DROP TABLE captureFile;")),
         QStringLiteral("The shotlist is damaged. Parts of the shotlist are missing: captureFile.")},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name.toStdString());
        const QString path = folder.filePath(example.name);
        // Once the file is made, its bytes are kept, so the check at the end can show the failed
        // open left it untouched.
        example.make(path);
        const QByteArray before = DocumentTesting::readFile(path);
        std::optional<Alert> shown;
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [&](QWidget*, const Alert& alert) { shown = alert; };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        // A refused open returns no window and leaves no window behind.
        EXPECT_EQ(scene->openPath(path, nullptr), nullptr);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->description,
                  QStringLiteral("The document “%1” couldn’t be opened.").arg(example.name));
        EXPECT_TRUE(shown->failureReason.startsWith(example.reason)) << shown->failureReason.toStdString();
        EXPECT_TRUE(scene->windows().empty());
        EXPECT_EQ(DocumentTesting::readFile(path), before);
    }
}

// Through File › Open: a shotlist carrying a trigger (named as an index) opens, saying
// once that it leaves the trigger out, and the trigger never runs; one whose counts view
// was rewritten shows this version's counts; one whose statements are spelt otherwise
// opens without a word; one holding a table this version does not know is refused with
// its reason and left as it was; one another program holds in write-ahead-log mode
// opens with every row it committed, and the window says so.
TEST_F(DocumentSafetyTest, FileOpenOpensTheRowsOfWhateverTheFileCarriesAndRefusesWhatASaveWouldLose) {
    const QString source = savedDocument(QStringLiteral("Source.shotlist"), 2);
    // Copies the two-shot source under a new name in the fixture folder, runs the SQL on the copy
    // and returns its path.
    const auto copyWith = [&](const char* name, const QString& sql) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(source, path));
        DocumentTesting::sqliteCli(path, sql);
        return path;
    };
    // Puts a trigger under the index's name that would delete every shotlist row after any insert.
    // The count of three after adding a shot shows it never ran.
    const QString hostile = copyWith(
        "Hostile.shotlist",
        QStringLiteral(
            "DROP INDEX index_captureFile_on_shotlistId; CREATE TRIGGER index_captureFile_on_shotlistId "
            "AFTER INSERT ON shotlist BEGIN DELETE FROM shotlist; END; CREATE INDEX "
            "index_captureFile_on_shotlistId ON captureFile(shotlistId);"));
    const QString counted = copyWith(
        "Counted.shotlist",
        QStringLiteral("DROP VIEW shotlistCounts; CREATE VIEW shotlistCounts AS SELECT 1 AS shotTotal, 1 AS "
                       "notShotCount, 1 AS shotCount, 1 AS inProgressCount, 1 AS completedCount, 1 AS "
                       "droppedCount;"));
    // writable_schema lets the stored CREATE statement of captureFile be rewritten directly,
    // changing only how its reference is spelt.
    const QString respelt = copyWith(
        "Respelt.shotlist",
        QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, "
                       "'REFERENCES shotlist(id)', 'REFERENCES shotlist') WHERE name = 'captureFile'; PRAGMA "
                       "writable_schema = OFF;"));
    const QString newer = copyWith(
        "Newer.shotlist", QStringLiteral("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT);"));
    // Passing no SQL gives a plain copy. The LogWriter then holds it for the rest of the test.
    const QString held = copyWith("Held.shotlist", {});
    DocumentTesting::LogWriter writer(held);
    // The bytes of the file with the unknown table are kept, so the test can show the refused open
    // left it unchanged.
    const QByteArray newerBefore = DocumentTesting::readFile(newer);

    Tessery::DocumentWindow& window = newWindow();
    std::vector<Alert> shown;
    QString chosen;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { shown.push_back(alert); };
    // Each Open dialog returns whatever path `chosen` holds at that moment, so the path is set
    // before each trigger.
    handlers.openFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        return std::optional(TessUI::Dialogs::FileChoice{chosen, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // Finds the window for a path by comparing the document's fileURL with the absolute path, or
    // returns nullptr if no window has it.
    const auto windowOf = [&](const QString& path) -> Tessery::DocumentWindow* {
        for (Tessery::DocumentWindow* opened : scene->windows()) {
            if (opened->document()->fileURL() == QFileInfo(path).absoluteFilePath()) {
                return opened;
            }
        }
        return nullptr;
    };
    // Reads through the window's own database queue, so counts reflect what the app's connection
    // sees. It gives -1 when the query returns no value.
    const auto count = [](Tessery::DocumentWindow& opened, const char* sql) {
        return opened.worker().dbQueue().read([&](Platform::Sql::Database& db) {
            return db.fetchValue<std::int64_t>(QString::fromLatin1(sql)).value_or(-1);
        });
    };

    chosen = hostile;
    menuItem(window, "file_open")->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("“Hostile.shotlist” holds things another program added."));
    ASSERT_NE(windowOf(hostile), nullptr);
    DocumentTesting::finish(windowOf(hostile)->worker().shotlist().addShot());
    // Three rows: the source's two plus the shot just added, which the trigger, had it run, would
    // have deleted.
    EXPECT_EQ(count(*windowOf(hostile), "SELECT count(*) FROM shotlist"), 3);

    chosen = counted;
    menuItem(window, "file_open")->trigger();
    // The alert count staying at one means this open said nothing.
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_NE(windowOf(counted), nullptr);
    EXPECT_EQ(count(*windowOf(counted), "SELECT shotTotal + notShotCount + shotCount + droppedCount FROM "
                                        "shotlistCounts"),
              4);

    chosen = respelt;
    menuItem(window, "file_open")->trigger();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(windowOf(respelt), nullptr);

    chosen = newer;
    menuItem(window, "file_open")->trigger();
    // The refused open is the second alert, and no window is opened for it.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].description, QStringLiteral("The document “Newer.shotlist” couldn’t be opened."));
    EXPECT_TRUE(shown[1].failureReason.startsWith(QStringLiteral(
        "The shotlist holds data this version of Tessery doesn’t know. It holds parts this version doesn’t "
        "know: shotNote. Saving it here would lose what they hold.")))
        << shown[1].failureReason.toStdString();
    EXPECT_EQ(windowOf(newer), nullptr);
    EXPECT_EQ(DocumentTesting::readFile(newer), newerBefore);

    chosen = held;
    menuItem(window, "file_open")->trigger();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].description, QStringLiteral("“Held.shotlist” is open in another program."));
    ASSERT_NE(windowOf(held), nullptr);
    // Five rows where the source held two, so the window reads the rows the other writer committed
    // to its log.
    EXPECT_EQ(count(*windowOf(held), "SELECT count(*) FROM shotlist"), 5);
}

// A named pipe, a link to a device and a folder, chosen in the Open or the Save As
// dialog, are refused saying what each is (a pipe was called "a folder, not a file").
// None is opened for reading, which for a pipe would wait for a writer.
TEST_F(DocumentSafetyTest, AnItemThatIsNoFileIsRefusedSayingWhatItIs) {
    // A named pipe, a symlink to /dev/null and a directory, each with a shotlist name.
    const QString pipe = folder.filePath(QStringLiteral("pipe.shotlist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = folder.filePath(QStringLiteral("null.shotlist"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString shelf = folder.filePath(QStringLiteral("shelf.shotlist"));
    ASSERT_TRUE(QDir().mkpath(shelf));
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {pipe, QStringLiteral("“pipe.shotlist” is a named pipe (FIFO), not a file.")},
        {device, QStringLiteral("“null.shotlist” is a link to “/dev/null”, which is a device, not a file.")},
        {shelf, QStringLiteral("“shelf.shotlist” is a folder, not a file.")},
    };
    // One edited window is used for every case, so each refused Save As can be checked for leaving
    // the changes in place.
    Tessery::DocumentWindow& window = newWindow();
    edit(window);
    for (const auto& example : cases) {
        const QString name = QFileInfo(example.path).fileName();
        SCOPED_TRACE(name.toStdString());
        std::vector<Alert> shown;
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [&](QWidget*, const Alert& alert) { shown.push_back(alert); };
        handlers.openFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
            return std::optional(TessUI::Dialogs::FileChoice{example.path, request.filters.front()});
        };
        // Save As picks the same item as Open.
        handlers.saveFile = handlers.openFile;
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

        menuItem(window, "file_open")->trigger();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].description, QStringLiteral("The document “%1” couldn’t be opened.").arg(name));
        EXPECT_EQ(shown[0].failureReason, example.reason);
        // Only the starting window remains, so no window was opened for the item.
        EXPECT_EQ(scene->windows().size(), 1u);

        menuItem(window, "file_save_as")->trigger();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].description, QStringLiteral("The document “%1” couldn’t be saved.").arg(name));
        EXPECT_EQ(shown[1].failureReason, example.reason);
        EXPECT_TRUE(window.document()->isEdited());
    }
    // After all the cases, the pipe is still a FIFO and the link still a symlink, so no save
    // replaced either.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(QFileInfo(device).isSymLink());
}

TEST(SingleInstanceFolder, TheSocketIsUsedOnlyInAFolderThatIsTheUsersAlone) {
    // Qt's QDir::tempPath reads TMPDIR on Unix, so pointing it at a fresh temporary root makes the
    // fallback folder predictable.
    QTemporaryDir root;
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    const QString own = root.filePath(QStringLiteral("own"));
    const QString open = root.filePath(QStringLiteral("open"));
    const QString foreign = root.filePath(QStringLiteral("foreign"));
    const QString link = root.filePath(QStringLiteral("link"));
    // Each folder is made with mode 0700, and then one is opened to 0755 and one is given to
    // another user id. The link points at the private folder but is not a folder itself.
    for (const QString& path : {own, open, foreign}) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    // Changing the owner to another user id needs the right to change ownership, and the test
    // fails here without it.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), ::geteuid() + 1, ::getegid()), 0);
    ASSERT_TRUE(QFile::link(own, link));
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    const struct {
        QString folder;
        bool used;
    } cases[] = {{own, true}, {open, false}, {foreign, false}, {link, false}, {{}, false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.folder.toStdString());
        if (example.folder.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(example.folder));
        }
        // A folder that is not the user's alone is never used; the private one in the
        // temporary folder takes its place.
        const auto socket = Tessery::SingleInstance::socketPath();
        ASSERT_TRUE(socket.has_value());
        // Requiring the trailing slash means the socket must lie inside the folder itself, not in
        // a sibling whose name merely begins the same way.
        EXPECT_EQ(!example.folder.isEmpty() && socket->startsWith(example.folder + QLatin1Char('/')),
                  example.used);
        if (!example.used) {
            // The fallback is a per-user folder named after the effective user id, inside the
            // temporary folder.
            EXPECT_TRUE(
                socket->startsWith(QDir::tempPath() + QStringLiteral("/tessery-%1/").arg(::geteuid())))
                << socket->toStdString();
        }
    }
    // Both variables are set back to the values read before the test.
    qputenv("XDG_RUNTIME_DIR", previous);
    qputenv("TMPDIR", previousTemporary);
}

TEST_F(DocumentSafetyTest, ASecondStartHandsItsFilesToTheRunningApplicationAndEnds) {
    const QString path = savedDocument(QStringLiteral("Handed.shotlist"), 1);
    // The test's own process listens on the socket, in place of a running application.
    const auto socket = Tessery::SingleInstance::socketPath();
    ASSERT_TRUE(socket.has_value());
    Tessery::SingleInstance instance;
    ASSERT_TRUE(instance.listen(*socket));
    // Files handed over the socket are opened by the scene, as the running application would open
    // them.
    QObject::connect(&instance, &Tessery::SingleInstance::filesReceived, scene.get(),
                     [this](const QStringList& files) { scene->openHandedFiles(files); });

    // The desktop entry's `tessery %F`, started in the document's folder with a relative name.
    QProcess second;
    // The relative name only resolves against the second process's working folder, so the received
    // path must have been made absolute before it was handed over.
    second.setWorkingDirectory(folder.path());
    second.start(QStringLiteral(TESSERY_EXECUTABLE), {QStringLiteral("Handed.shotlist")});
    ASSERT_TRUE(second.waitForStarted());
    // The second start must exit by itself, with code 0, within 60 seconds.
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return scene->windows().size() == 1; }));
    // The window's file is the absolute path from savedDocument.
    EXPECT_EQ(scene->windows().front()->document()->fileURL(), path);

    // Without files, the running application opens a new document.
    QProcess third;
    // A start with no arguments also hands over and exits, and the listener answers it with a
    // second window.
    third.start(QStringLiteral(TESSERY_EXECUTABLE), {});
    ASSERT_TRUE(waitUntil([&] { return third.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(third.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return scene->windows().size() == 2; }));
}

} // namespace
