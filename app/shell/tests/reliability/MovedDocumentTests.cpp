// Save (the window's Ctrl+S) writes the document only where it was opened or last
// saved: when its file is gone, or its folder's path now leads to another folder (a
// removed disk's bare mount point, a folder made anew, a link pointed elsewhere), it
// asks, and writes nothing there.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/LoopDrive.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utility>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

enum class Move {
    // The file deleted; its folder stays.
    fileDeleted,
    // The folder renamed away, another made at its path.
    folderRenamedAndMadeAnew,
    // The folder renamed away, nothing at its path.
    folderRenamedAway,
    // Opened through a symbolic link to its folder, which now points to another folder.
    linkedFolderPointedElsewhere,
    // Opened through a symbolic link to the file, whose folder is renamed away and made anew.
    linkToTheFileWhoseFolderIsMadeAnew,
    // On a disk mounted at the folder, unmounted: the bare mount point stays.
    diskUnmounted,
    // Through a symbolic link to that disk's folder, unmounted.
    linkToAnUnmountedDisk,
};

struct MoveCase {
    const char* name;
    Move move;
    // How the question's reason begins.
    QString cause;
};

void PrintTo(const MoveCase& example, std::ostream* out) {
    *out << example.name;
}

// How many shots the document file at `path` holds, as SQLite reads it.
std::int64_t shots(const QString& path) {
    return DocumentTesting::sqliteCli(path, QStringLiteral("SELECT count(*) FROM shotlist;"))
        .trimmed()
        .toLongLong();
}

const QString folderReplaced = QStringLiteral("Its folder seems to have been replaced");
const QString diskRemoved = QStringLiteral("The disk that held it seems to have been removed");

// A document's folder, and the mount made at it, of this test's own.
class PlaceTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
        ASSERT_TRUE(QDir().mkpath(documents()));
    }

    void TearDown() override {
        ShellTest::TearDown();
        if (mounted) {
            ::umount2(QFile::encodeName(card()).constData(), MNT_DETACH);
        }
    }

    QString card() const { return folder.filePath(QStringLiteral("Card")); }
    static QString documents() { return QDir::homePath() + QStringLiteral("/Documents"); }

    // A private tmpfs at `card()`, in a mount namespace of this test's own.
    bool mountCard() {
        mounted = ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("tmpfs", QFile::encodeName(card()).constData(), "tmpfs", 0, "size=4m") == 0;
        return mounted;
    }

    static bool link(const QString& target, const QString& at) {
        QFile::remove(at);
        return QFile::link(target, at);
    }

    bool mounted = false;
};

class MovedDocumentTest : public PlaceTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovedDocumentTest, SaveAsksAndWritesNothingWhereTheDocumentNoLongerIs) {
    const Move move = GetParam().move;
    const QString card = this->card();
    const QString diskB = folder.filePath(QStringLiteral("DiskB"));
    const QString linked = folder.filePath(QStringLiteral("Link"));
    ASSERT_TRUE(QDir().mkpath(card));
    ASSERT_TRUE(QDir().mkpath(diskB));
    if ((move == Move::diskUnmounted || move == Move::linkToAnUnmountedDisk) && !mountCard()) {
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    }
    const QString document = savedDocument(QStringLiteral("Card/Shoot.shotlist"), 1);
    // The path the window opens, where its save would write, and where the document
    // that was opened is afterwards (empty when it is gone).
    QString opened = document;
    QString written = document;
    QString original = document;
    switch (move) {
    case Move::fileDeleted:
    case Move::folderRenamedAway:
    case Move::diskUnmounted:
        original.clear();
        break;
    case Move::folderRenamedAndMadeAnew:
        original = folder.filePath(QStringLiteral("Card moved/Shoot.shotlist"));
        break;
    case Move::linkedFolderPointedElsewhere:
        ASSERT_TRUE(link(card, linked));
        opened = linked + QStringLiteral("/Shoot.shotlist");
        written = diskB + QStringLiteral("/Shoot.shotlist");
        break;
    case Move::linkToTheFileWhoseFolderIsMadeAnew:
        opened = folder.filePath(QStringLiteral("Shoot.shotlist"));
        ASSERT_TRUE(link(document, opened));
        original = folder.filePath(QStringLiteral("Card moved/Shoot.shotlist"));
        break;
    case Move::linkToAnUnmountedDisk:
        ASSERT_TRUE(link(card, linked));
        opened = linked + QStringLiteral("/Shoot.shotlist");
        original.clear();
        break;
    }

    Tessery::DocumentWindow* window = scene->openPath(opened, nullptr);
    ASSERT_NE(window, nullptr);
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));

    switch (move) {
    case Move::fileDeleted:
        ASSERT_TRUE(QFile::remove(document));
        break;
    case Move::folderRenamedAndMadeAnew:
    case Move::linkToTheFileWhoseFolderIsMadeAnew:
        ASSERT_TRUE(QDir().rename(card, folder.filePath(QStringLiteral("Card moved"))));
        ASSERT_TRUE(QDir().mkpath(card));
        break;
    case Move::folderRenamedAway:
        ASSERT_TRUE(QDir().rename(card, folder.filePath(QStringLiteral("Card moved"))));
        QFile::remove(folder.filePath(QStringLiteral("Card moved/Shoot.shotlist")));
        break;
    case Move::linkedFolderPointedElsewhere:
        ASSERT_TRUE(link(diskB, linked));
        break;
    case Move::diskUnmounted:
    case Move::linkToAnUnmountedDisk:
        ASSERT_EQ(::umount2(QFile::encodeName(card).constData(), MNT_DETACH), 0);
        mounted = false;
        break;
    }

    QStringList questions;
    QString reason;
    int answer = 1;
    int saveDialogs = 0;
    QStringList alerts;
    const QString elsewhere = folder.filePath(QStringLiteral("Elsewhere/Saved.shotlist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    TessUI::Dialogs::Handlers handlers;
    handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
        questions << question.text;
        reason = question.informativeText;
        EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Save As…"), QStringLiteral("Cancel")}));
        return std::optional<int>(answer);
    };
    QString startedIn;
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        ++saveDialogs;
        startedIn = request.directory;
        return std::optional<TessUI::Dialogs::FileChoice>({elsewhere, request.filters.front()});
    };
    handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
        alerts << alert.description + QLatin1Char(' ') + alert.failureReason;
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    window->show();
    QApplication::setActiveWindow(window);
    const QString asked = QStringLiteral("“Shoot.shotlist” is no longer where it was opened from.");

    // Cancel: nothing written anywhere, the window still holds unsaved changes.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, QStringList{asked});
    EXPECT_TRUE(reason.startsWith(GetParam().cause)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("Save As…"))) << reason.toStdString();
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_EQ(alerts, QStringList{});
    EXPECT_TRUE(window->document()->isEdited());
    struct stat status {};
    EXPECT_NE(::lstat(QFile::encodeName(written).constData(), &status), 0) << written.toStdString();
    if (move == Move::linkToTheFileWhoseFolderIsMadeAnew) {
        EXPECT_TRUE(QFileInfo(opened).isSymLink());
    }
    if (!original.isEmpty()) {
        EXPECT_EQ(shots(original), 1);
    }

    // Save As…: the save dialog, and the document is the file chosen there from now on.
    // It starts where the document still is, or where one can be kept: the folder of the
    // last save while it is still that folder, else the documents folder; never in what
    // stands at the document's path now.
    answer = 0;
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, (QStringList{asked, asked}));
    EXPECT_EQ(saveDialogs, 1);
    const bool stillThere = move == Move::fileDeleted || move == Move::linkedFolderPointedElsewhere;
    EXPECT_EQ(startedIn, stillThere ? card : documents());
    EXPECT_EQ(alerts, QStringList{});
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(window->document()->fileURL(), elsewhere);
    EXPECT_EQ(shots(elsewhere), 2);
    EXPECT_NE(::lstat(QFile::encodeName(written).constData(), &status), 0) << written.toStdString();

    // Where it was saved, it is saved again without a question.
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(shots(elsewhere), 3);
}

// Save in the question of a closing window does what Save does: it asks, and Cancel
// keeps the window and its changes, with nothing written.
TEST_F(MovedDocumentTest, SaveInTheCloseQuestionAsksToo) {
    ASSERT_TRUE(QDir().mkpath(card()));
    const QString document = savedDocument(QStringLiteral("Card/Shoot.shotlist"), 1);
    Tessery::DocumentWindow* window = scene->openPath(document, nullptr);
    ASSERT_NE(window, nullptr);
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));
    ASSERT_TRUE(QDir().rename(card(), folder.filePath(QStringLiteral("Card moved"))));
    ASSERT_TRUE(QDir().mkpath(card()));

    QStringList questions;
    // Save, then Cancel.
    QList<int> answers{0, 1};
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
            questions << question.text;
            return std::optional<int>(answers.isEmpty() ? 1 : answers.takeFirst());
        }});
    EXPECT_FALSE(window->close());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Do you want to save the changes")))
        << questions[0].toStdString();
    EXPECT_EQ(questions[1], QStringLiteral("“Shoot.shotlist” is no longer where it was opened from."));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->document()->isEdited());
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_EQ(shots(folder.filePath(QStringLiteral("Card moved/Shoot.shotlist"))), 1);
}

// A document with one shot on a card of its own (an ext4 disk on a loop device, mounted
// at "Card"), and its window.
class RemountedDocumentTest : public ShellTest {
protected:
    void SetUp() override {
        // The mount namespace comes before the application's threads, so they share it.
        drives = std::make_unique<Testing::LoopDrives>(images.path());
        if (!drives->available()) {
            GTEST_SKIP() << drives->whyNot().toStdString();
        }
        if (!drives->make(QStringLiteral("card.img")) || !drives->mount(QStringLiteral("card.img"), card())) {
            GTEST_SKIP() << "loop devices cannot be mounted here";
        }
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
        document = savedDocument(QStringLiteral("Card/Shoot.shotlist"), 1);
    }

    QString card() const { return folder.filePath(QStringLiteral("Card")); }

    // The document's window, a second shot added and not saved.
    Tessery::DocumentWindow* openEdited() {
        Tessery::DocumentWindow* window = scene->openPath(document, nullptr);
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            DocumentTesting::finish(window->worker().shotlist().addShot());
            EXPECT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));
        }
        return window;
    }

    // Save by the window's Ctrl+S, each question answered with its second button: the
    // questions asked.
    static QStringList saveByKey(Tessery::DocumentWindow& window) {
        QStringList questions;
        const TessUI::Dialogs::ScopedDialogOverride dialogs(
            {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
                questions << question.text;
                return std::optional<int>(1);
            }});
        window.show();
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        return questions;
    }

    QTemporaryDir images;
    std::unique_ptr<Testing::LoopDrives> drives;
    QString document;
};

// The disk unplugged and plugged in again, as another device, holds the document where it
// was opened from: Save writes it there without a question.
TEST_F(RemountedDocumentTest, ADiskConnectedAgainHoldsTheDocumentWhereItWas) {
    Tessery::DocumentWindow* window = openEdited();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(card()));
    // Another disk takes the device the card had: the card comes back as another device.
    ASSERT_TRUE(drives->make(QStringLiteral("other.img")));
    ASSERT_TRUE(drives->mount(QStringLiteral("other.img"), folder.filePath(QStringLiteral("Other"))));
    ASSERT_TRUE(drives->mount(QStringLiteral("card.img"), card()));

    EXPECT_EQ(saveByKey(*window), QStringList{});
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(shots(document), 2);
}

enum class Relink {
    // Another program put a link to another document where the document's file was.
    fileReplacedByALink,
    // Opened through a link, which now leads to another document.
    linkPointedElsewhere,
    // Opened through a link, in whose place another program put a file of its own.
    linkReplacedByAFile,
};

struct RelinkCase {
    const char* name;
    Relink relink;
    // The question Save asks.
    QString asked;
};

void PrintTo(const RelinkCase& example, std::ostream* out) {
    *out << example.name;
}

class RelinkedDocumentTest : public PlaceTest, public ::testing::WithParamInterface<RelinkCase> {};

// Save (Ctrl+S) never writes through a link put at the document's path since: it says
// where the path leads now, and its Save As… saves elsewhere; the other document keeps
// its own shots.
TEST_P(RelinkedDocumentTest, SaveNamesWhatIsAtThePathNowAndWritesNothingThere) {
    const Relink relink = GetParam().relink;
    ASSERT_TRUE(QDir().mkpath(card()));
    const QString shoot = savedDocument(QStringLiteral("Card/Shoot.shotlist"), 1);
    const QString other = savedDocument(QStringLiteral("Card/Other.shotlist"), 3);
    QString opened = shoot;
    if (relink != Relink::fileReplacedByALink) {
        opened = folder.filePath(QStringLiteral("Card/Current.shotlist"));
        ASSERT_TRUE(link(shoot, opened));
    }
    Tessery::DocumentWindow* window = scene->openPath(opened, nullptr);
    ASSERT_NE(window, nullptr);
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));

    switch (relink) {
    case Relink::fileReplacedByALink:
        ASSERT_TRUE(link(QStringLiteral("Other.shotlist"), shoot));
        break;
    case Relink::linkPointedElsewhere:
        ASSERT_TRUE(link(other, opened));
        break;
    case Relink::linkReplacedByAFile:
        ASSERT_TRUE(QFile::remove(opened));
        ASSERT_TRUE(QFile::copy(other, opened));
        break;
    }
    // What the path holds now, which must keep its own shots.
    const QString atThePath = relink == Relink::linkReplacedByAFile ? opened : other;

    QStringList questions;
    QString reason;
    int answer = 1;
    int saveDialogs = 0;
    const QString elsewhere = folder.filePath(QStringLiteral("Elsewhere/Saved.shotlist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    // Whether the save dialog returns the link at the document's path, not `elsewhere`.
    bool pickTheLink = false;
    TessUI::Dialogs::Handlers handlers;
    handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
        questions << question.text;
        reason = question.informativeText;
        return std::optional<int>(question.buttons.front() == QStringLiteral("Save As…") ? answer : 1);
    };
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        ++saveDialogs;
        return std::optional<TessUI::Dialogs::FileChoice>(
            {std::exchange(pickTheLink, false) ? opened : elsewhere, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    window->show();
    QApplication::setActiveWindow(window);

    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, QStringList{GetParam().asked});
    EXPECT_TRUE(reason.contains(QStringLiteral("Save As…"))) << reason.toStdString();
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_TRUE(window->document()->isEdited());
    EXPECT_EQ(shots(atThePath), 3);
    if (relink != Relink::fileReplacedByALink) {
        EXPECT_EQ(shots(shoot), 1);
    }

    // Save As… onto the link itself: told where it leads, and Cancel writes nothing.
    answer = 0;
    QStringList asked{GetParam().asked};
    if (relink != Relink::linkReplacedByAFile) {
        pickTheLink = true;
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        asked << GetParam().asked
              << QStringLiteral("“%1” is a link to “Other.shotlist”.").arg(QFileInfo(opened).fileName());
        EXPECT_EQ(questions, asked);
        EXPECT_EQ(saveDialogs, 1);
        EXPECT_TRUE(window->document()->isEdited());
        EXPECT_EQ(shots(atThePath), 3);
    }

    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    asked << GetParam().asked;
    EXPECT_EQ(questions, asked);
    EXPECT_EQ(saveDialogs, relink != Relink::linkReplacedByAFile ? 2 : 1);
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(window->document()->fileURL(), elsewhere);
    EXPECT_EQ(shots(elsewhere), 2);
    EXPECT_EQ(shots(atThePath), 3);
    if (relink != Relink::fileReplacedByALink) {
        EXPECT_EQ(shots(shoot), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, RelinkedDocumentTest,
    ::testing::Values(RelinkCase{"fileReplacedByALink", Relink::fileReplacedByALink,
                                 QStringLiteral("“Shoot.shotlist” is now a link to “Other.shotlist”.")},
                      RelinkCase{"linkPointedElsewhere", Relink::linkPointedElsewhere,
                                 QStringLiteral("“Current.shotlist” is now a link to “Other.shotlist”.")},
                      RelinkCase{
                          "linkReplacedByAFile", Relink::linkReplacedByAFile,
                          QStringLiteral("“Current.shotlist” is no longer a link to “Shoot.shotlist”.")}),
    [](const ::testing::TestParamInfo<RelinkCase>& info) { return std::string(info.param.name); });

// Another disk mounted at the document's folder holds a copy of it (`cp -p`) at the same
// inode number, size and time: Save names the other disk and writes nothing there; the
// document's own disk, connected again, takes the save without a question.
TEST_F(RemountedDocumentTest, ACopyOnAnotherDiskAtTheDocumentsFolderIsNotTheDocument) {
    const QString stage = folder.filePath(QStringLiteral("Stage"));
    ASSERT_TRUE(drives->make(QStringLiteral("other.img")));
    ASSERT_TRUE(drives->mount(QStringLiteral("other.img"), stage));
    struct stat original {};
    ASSERT_EQ(::stat(QFile::encodeName(document).constData(), &original), 0);
    // The other disk's inode numbers taken up to the document's, so the copy gets its number.
    for (int filler = 0;; ++filler) {
        const QString path = stage + QStringLiteral("/filler%1").arg(filler);
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        struct stat taken {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &taken), 0);
        ASSERT_LT(filler, 1000);
        if (taken.st_ino == original.st_ino) {
            ASSERT_TRUE(QFile::remove(path));
        }
        if (taken.st_ino + 1 >= original.st_ino) {
            break;
        }
    }
    const QString copy = stage + QStringLiteral("/Shoot.shotlist");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), document, copy}), 0);
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    ASSERT_EQ(copied.st_ino, original.st_ino);
    ASSERT_EQ(copied.st_size, original.st_size);
    ASSERT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);
    ASSERT_EQ(copied.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    ASSERT_TRUE(Testing::LoopDrives::unmount(stage));

    Tessery::DocumentWindow* window = openEdited();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(card()));
    ASSERT_TRUE(drives->mount(QStringLiteral("other.img"), card()));

    EXPECT_EQ(saveByKey(*window), QStringList{QStringLiteral("“Shoot.shotlist” is on another disk.")});
    EXPECT_TRUE(window->document()->isEdited());
    EXPECT_EQ(shots(document), 1);

    ASSERT_TRUE(Testing::LoopDrives::unmount(card()));
    ASSERT_TRUE(drives->mount(QStringLiteral("card.img"), card()));
    EXPECT_EQ(saveByKey(*window), QStringList{});
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(shots(document), 2);
}

// The question's Save As… in a closing window opens where a document can be kept, not
// on the bare mount point the removed disk left; a user who picks that folder all the
// same is told before anything is written there, and the disk connected again holds
// its own copy, untouched.
TEST_F(RemountedDocumentTest, TheQuestionsSaveAsLeadsAwayFromTheMountPointTheDiskLeft) {
    const QString card = this->card();
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    Tessery::DocumentWindow* window = openEdited();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(card));

    QStringList questions;
    // Save, Save As…, then Cancel when told what the folder picked is.
    QList<int> answers{0, 0, 1};
    QStringList startedIn;
    // The user picks the folder the disk was connected at; the next time, one Return.
    QList<QString> picks{document, QString()};
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.ask =
             [&](QWidget*, const TessUI::Dialogs::Question& question) {
                 questions << question.text;
                 return std::optional<int>(answers.isEmpty() ? 1 : answers.takeFirst());
             },
         .saveFile =
             [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
                 startedIn << request.directory;
                 const QString picked = picks.isEmpty() ? QString() : picks.takeFirst();
                 return std::optional<TessUI::Dialogs::FileChoice>(
                     {picked.isEmpty() ? request.directory + QLatin1Char('/') + request.suggestedName
                                       : picked,
                      request.filters.front()});
             }});
    window->show();
    QApplication::setActiveWindow(window);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[1], QStringLiteral("“Shoot.shotlist” is no longer where it was opened from."));
    EXPECT_EQ(questions[2],
              QStringLiteral("“%1” is where the disk that held “Shoot.shotlist” was connected.").arg(card));
    EXPECT_EQ(startedIn, QStringList{documents});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->document()->isEdited());
    EXPECT_FALSE(QFileInfo::exists(document));

    answers = {0};
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions.size(), 4);
    EXPECT_EQ(startedIn, (QStringList{documents, documents}));
    const QString kept = documents + QStringLiteral("/Shoot.shotlist");
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(window->document()->fileURL(), kept);
    EXPECT_EQ(shots(kept), 2);
    EXPECT_FALSE(QFileInfo::exists(document));

    ASSERT_TRUE(drives->mount(QStringLiteral("card.img"), card));
    EXPECT_EQ(shots(document), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Places, MovedDocumentTest,
    ::testing::Values(
        MoveCase{"fileDeleted", Move::fileDeleted, QStringLiteral("It is no longer in the folder")},
        MoveCase{"folderRenamedAndMadeAnew", Move::folderRenamedAndMadeAnew, folderReplaced},
        MoveCase{"folderRenamedAway", Move::folderRenamedAway, QStringLiteral("Its folder “")},
        MoveCase{"linkedFolderPointedElsewhere", Move::linkedFolderPointedElsewhere, folderReplaced},
        MoveCase{"linkToTheFileWhoseFolderIsMadeAnew", Move::linkToTheFileWhoseFolderIsMadeAnew,
                 folderReplaced},
        MoveCase{"diskUnmounted", Move::diskUnmounted, diskRemoved},
        MoveCase{"linkToAnUnmountedDisk", Move::linkToAnUnmountedDisk, diskRemoved}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

} // namespace
