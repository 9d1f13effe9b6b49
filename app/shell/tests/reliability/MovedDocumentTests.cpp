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
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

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

const QString folderReplaced = QStringLiteral("Its folder seems to have been replaced");
const QString diskRemoved = QStringLiteral("The disk that held it seems to have been removed");

class MovedDocumentTest : public ShellTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    void TearDown() override {
        ShellTest::TearDown();
        if (mounted) {
            ::umount2(QFile::encodeName(card()).constData(), MNT_DETACH);
        }
    }

    QString card() const { return folder.filePath(QStringLiteral("Card")); }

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

    static std::int64_t shots(const QString& path) {
        return DocumentTesting::sqliteCli(path, QStringLiteral("SELECT count(*) FROM shotlist;"))
            .trimmed()
            .toLongLong();
    }

    bool mounted = false;
};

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
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        ++saveDialogs;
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
    answer = 0;
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, (QStringList{asked, asked}));
    EXPECT_EQ(saveDialogs, 1);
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

class RemountedDocumentTest : public ShellTest {
protected:
    void SetUp() override {
        // The mount namespace comes before the application's threads, so they share it.
        drives = std::make_unique<Testing::LoopDrives>(images.path());
        if (!drives->available()) {
            GTEST_SKIP() << drives->whyNot().toStdString();
        }
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    QTemporaryDir images;
    std::unique_ptr<Testing::LoopDrives> drives;
};

// The disk unplugged and plugged in again, as another device, holds the document where it
// was opened from: Save writes it there without a question.
TEST_F(RemountedDocumentTest, ADiskConnectedAgainHoldsTheDocumentWhereItWas) {
    const QString card = folder.filePath(QStringLiteral("Card"));
    if (!drives->make(QStringLiteral("card.img")) || !drives->mount(QStringLiteral("card.img"), card)) {
        GTEST_SKIP() << "loop devices cannot be mounted here";
    }
    const QString document = savedDocument(QStringLiteral("Card/Shoot.shotlist"), 1);
    Tessery::DocumentWindow* window = scene->openPath(document, nullptr);
    ASSERT_NE(window, nullptr);
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));
    ASSERT_TRUE(Testing::LoopDrives::unmount(card));
    // Another disk takes the device the card had: the card comes back as another device.
    ASSERT_TRUE(drives->make(QStringLiteral("other.img")));
    ASSERT_TRUE(drives->mount(QStringLiteral("other.img"), folder.filePath(QStringLiteral("Other"))));
    ASSERT_TRUE(drives->mount(QStringLiteral("card.img"), card));

    QStringList questions;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
            questions << question.text;
            return std::optional<int>(1);
        }});
    window->show();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, QStringList{});
    EXPECT_FALSE(window->document()->isEdited());
    EXPECT_EQ(
        DocumentTesting::sqliteCli(document, QStringLiteral("SELECT count(*) FROM shotlist;")).trimmed(),
        QStringLiteral("2"));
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
