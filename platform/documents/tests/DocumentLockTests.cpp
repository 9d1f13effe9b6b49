// A file open in one process is not opened for changes in another: the second gets it
// read-only or not at all, and a lock outlives no holder.
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/DocumentLock.h"
#include "platform/documents/tests/TextDocument.h"
#include "platform/testing/FileLockProbe.h"
#include "platform/testing/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Platform::DocumentController;
using Platform::DocumentError;
using Platform::DocumentLock;
using Testing::heldElsewhere;
using Testing::readFile;
using Testing::TextDocument;
using Testing::writeFile;

DocumentError::Kind kindOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DocumentError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "nothing was refused";
    return DocumentError::Kind::couldNotRead;
}

class DocumentLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        Platform::DocumentType type = TextDocument::type();
        type.lockFolder = locks();
        controller.setDocumentType(type);
        other.setDocumentType(type);
    }

    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            killHolder();
        }
    }

    QString locks() const { return folder.filePath(QStringLiteral("cache/photo.vantmere.Test/open")); }
    QString path(const QString& name) const { return folder.filePath(name); }
    QString lockOf(const QString& file) const { return DocumentLock::lockFilePath(locks(), file); }

    // Another process holding the lock of `file` the way flock(1) does, until killed
    // (the command it runs, which ends with its input, does not hold the lock).
    void holdInAnotherProcess(const QString& file) {
        ASSERT_TRUE(QDir().mkpath(locks()));
        holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), lockOf(file), QStringLiteral("-c"),
                                               QStringLiteral("echo held; exec cat")});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(holder.waitForReadyRead(10000));
    }

    void killHolder() {
        holder.closeWriteChannel();
        holder.kill();
        holder.waitForFinished();
    }

    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    // Two controllers with their own locks stand for two processes of the application.
    DocumentController controller{defaults};
    DocumentController other{defaults};
    QProcess holder;
};

// Held by another process (frozen or not), the file opens read-only or not at all; the
// read-only document never writes it, by Save, by closing with Save, or by Save As onto
// it, and Save As elsewhere makes it an ordinary document of the new file. Once the
// holder is killed, the file opens for changes again.
TEST_F(DocumentLockTest, AFileAnotherProcessHoldsOpensOnlyReadOnlyAndIsNeverWritten) {
    const QString shoot = path(QStringLiteral("shoot.txt"));
    writeFile(shoot, "text:original");
    holdInAnotherProcess(shoot);
    ::kill(static_cast<pid_t>(holder.processId()), SIGSTOP);

    EXPECT_EQ(kindOf([&] { controller.openDocument(shoot); }), DocumentError::Kind::openElsewhere);
    EXPECT_TRUE(controller.documents().empty());

    Platform::Document* document = controller.openDocument(shoot, DocumentController::OpenMode::readOnly);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->isReadOnly());
    auto& text = *qobject_cast<TextDocument*>(document);
    EXPECT_EQ(text.text(), QByteArray("original"));
    text.setText("changed");

    EXPECT_EQ(kindOf([&] { controller.save(*document); }), DocumentError::Kind::openedReadOnly);
    int locationsAsked = 0;
    const DocumentController::ClosePrompts prompts{
        [](Platform::Document&) { return DocumentController::CloseAnswer::save; },
        [&](Platform::Document&) {
            ++locationsAsked;
            return std::optional<QString>();
        }};
    EXPECT_FALSE(controller.close(*document, prompts));
    EXPECT_EQ(locationsAsked, 1);
    EXPECT_EQ(kindOf([&] { controller.saveAs(*document, shoot); }), DocumentError::Kind::openElsewhere);
    EXPECT_EQ(readFile(shoot), QByteArray("text:original"));

    const QString copy = path(QStringLiteral("copy.txt"));
    std::vector<bool> readOnlyChanges;
    QObject::connect(document, &Platform::Document::readOnlyChanged,
                     [&](bool readOnly) { readOnlyChanges.push_back(readOnly); });
    controller.saveAs(*document, copy);
    EXPECT_FALSE(document->isReadOnly());
    EXPECT_EQ(readOnlyChanges, std::vector<bool>{false});
    EXPECT_EQ(readFile(copy), QByteArray("text:changed"));
    EXPECT_EQ(readFile(shoot), QByteArray("text:original"));
    EXPECT_TRUE(heldElsewhere(lockOf(copy)));
    EXPECT_EQ(kindOf([&] { other.openDocument(copy); }), DocumentError::Kind::openElsewhere);

    killHolder();
    ASSERT_TRUE(QFile::exists(lockOf(shoot)));
    Platform::Document* reopened = other.openDocument(shoot);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->isReadOnly());
}

// One file, one lock, however its path is spelled; a file not made yet too.
TEST_F(DocumentLockTest, EverySpellingOfAPathSharesOneLock) {
    const QString shoot = path(QStringLiteral("shoot.txt"));
    writeFile(shoot, "text:x");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    ASSERT_TRUE(QFile::link(shoot, path(QStringLiteral("link.txt"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("linked"))));
    const struct {
        const char* name;
        QString first;
        QString second;
    } cases[] = {
        {"symbolic link", shoot, path(QStringLiteral("link.txt"))},
        {"dot-dot", shoot, path(QStringLiteral("real/../shoot.txt"))},
        {"new file in a linked folder", path(QStringLiteral("real/new.txt")),
         path(QStringLiteral("linked/new.txt"))},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(lockOf(example.first), lockOf(example.second));
    }
    EXPECT_NE(lockOf(shoot), lockOf(path(QStringLiteral("real/new.txt"))));

    ASSERT_NE(controller.openDocument(path(QStringLiteral("link.txt"))), nullptr);
    EXPECT_EQ(kindOf([&] { other.openDocument(shoot); }), DocumentError::Kind::openElsewhere);
}

// A file asked for again while it is being read (a second hand-over of it, taken while
// the main thread's events go on during the read) is this process's own: both asks end
// with the one document, never with "open in another window".
TEST_F(DocumentLockTest, AFileAskedForAgainWhileItIsReadIsOneDocument) {
    const QString shoot = path(QStringLiteral("shoot.txt"));
    writeFile(shoot, "text:original");
    Platform::DocumentType type = controller.documentType();
    Platform::Document* askedDuringRead = nullptr;
    std::optional<DocumentError::Kind> refused;
    bool reading = false;
    type.makeFromFile = [&, read = type.makeFromFile](const Platform::ReadConfiguration& configuration) {
        if (!reading) {
            reading = true;
            try {
                askedDuringRead = controller.openDocument(shoot);
            } catch (const DocumentError& error) {
                refused = error.kind();
            }
        }
        return read(configuration);
    };
    controller.setDocumentType(type);

    Platform::Document* opened = controller.openDocument(shoot);
    EXPECT_EQ(refused, std::nullopt);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(askedDuringRead, opened);
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_TRUE(heldElsewhere(lockOf(shoot)));
    EXPECT_EQ(kindOf([&] { other.openDocument(shoot); }), DocumentError::Kind::openElsewhere);

    controller.discard(*opened);
    EXPECT_EQ(QDir(locks()).entryList(QDir::Files), QStringList());
}

// The lock goes with the document's file: a revert keeps it, Save As moves it, closing
// lets it go and leaves no lock file behind.
TEST_F(DocumentLockTest, TheLockFollowsTheDocumentsFileUntilItCloses) {
    const QString first = path(QStringLiteral("first.txt"));
    const QString second = path(QStringLiteral("second.txt"));
    writeFile(first, "text:one");
    Platform::Document* document = controller.openDocument(first);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(heldElsewhere(lockOf(first)));

    qobject_cast<TextDocument*>(document)->setText("two");
    document = controller.revert(*document);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(heldElsewhere(lockOf(first)));
    EXPECT_EQ(kindOf([&] { other.openDocument(first); }), DocumentError::Kind::openElsewhere);

    controller.saveAs(*document, second);
    EXPECT_FALSE(QFile::exists(lockOf(first)));
    EXPECT_TRUE(heldElsewhere(lockOf(second)));
    Platform::Document* elsewhere = other.openDocument(first);
    ASSERT_NE(elsewhere, nullptr);
    // Save As onto the file the other has open is refused, and writes nothing.
    EXPECT_EQ(kindOf([&] { controller.saveAs(*document, first); }), DocumentError::Kind::openElsewhere);
    EXPECT_EQ(readFile(first), QByteArray("text:one"));

    controller.discard(*document);
    other.discard(*elsewhere);
    EXPECT_EQ(QDir(locks()).entryList(QDir::Files), QStringList());
}

// The file itself is held, whichever path reaches it (a hard link here; a bind mount
// the same way) and whichever lock folder the other process uses (another cache
// folder), also after a save put a new file in its place; a broken lock folder leaves
// the file held through its own lock. Where neither lock can be held, the result says
// why, for the user.
TEST_F(DocumentLockTest, TheFileItselfIsHeldWhicheverPathOrLockFolderReachesIt) {
    const QString shoot = path(QStringLiteral("shoot.txt"));
    writeFile(shoot, "text:original");
    const QString hardLink = path(QStringLiteral("hard.txt"));
    ASSERT_EQ(::link(QFile::encodeName(shoot).constData(), QFile::encodeName(hardLink).constData()), 0);
    DocumentController elsewhere{defaults};
    Platform::DocumentType type = TextDocument::type();
    type.lockFolder = path(QStringLiteral("other-cache/photo.vantmere.Test/open"));
    elsewhere.setDocumentType(type);

    Platform::Document* document = controller.openDocument(shoot);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->takeOpenNotices().empty());
    EXPECT_EQ(kindOf([&] { other.openDocument(hardLink); }), DocumentError::Kind::openElsewhere);
    EXPECT_EQ(kindOf([&] { elsewhere.openDocument(shoot); }), DocumentError::Kind::openElsewhere);

    qobject_cast<TextDocument*>(document)->setText("saved");
    ASSERT_TRUE(controller.save(*document));
    EXPECT_EQ(kindOf([&] { elsewhere.openDocument(shoot); }), DocumentError::Kind::openElsewhere);
    controller.discard(*document);
    Platform::Document* after = elsewhere.openDocument(shoot);
    ASSERT_NE(after, nullptr);
    elsewhere.discard(*after);

    // A lock folder that is a file: the file's own lock holds it still.
    const QString blocked = path(QStringLiteral("blocked"));
    writeFile(blocked, "not a folder");
    type.lockFolder = blocked + QStringLiteral("/open");
    elsewhere.setDocumentType(type);
    Platform::Document* unlockedFolder = elsewhere.openDocument(shoot);
    ASSERT_NE(unlockedFolder, nullptr);
    EXPECT_TRUE(unlockedFolder->takeOpenNotices().empty());
    EXPECT_EQ(kindOf([&] { controller.openDocument(shoot); }), DocumentError::Kind::openElsewhere);
    elsewhere.discard(*unlockedFolder);

    const DocumentLock::Result none = DocumentLock::acquire(type.lockFolder, path(QStringLiteral("new.txt")));
    EXPECT_EQ(none.lock, nullptr);
    EXPECT_FALSE(none.heldElsewhere);
    // Why, for the user, in plain words: the system's own are the log's.
    EXPECT_FALSE(none.problem.isEmpty());
    EXPECT_FALSE(none.problem.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)), Qt::CaseInsensitive))
        << none.problem.toStdString();
}

// The document's own file is neither held open nor locked while the document is open:
// the disk that holds it can be unmounted, and another program's flock() of it (a sync
// tool, a backup) is not another window of this application. The document's identity
// is held all the same, whichever path reaches it, also once a save replaced the file.
TEST_F(DocumentLockTest, TheDocumentsOwnFileIsNeitherHeldOpenNorLocked) {
    const QString shoot = path(QStringLiteral("shoot.txt"));
    writeFile(shoot, "text:original");
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), shoot, QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(10000));

    Platform::Document* document = controller.openDocument(shoot);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isReadOnly());
    EXPECT_TRUE(document->takeOpenNotices().empty());
    EXPECT_EQ(kindOf([&] { other.openDocument(shoot); }), DocumentError::Kind::openElsewhere);

    const auto heldOpen = [](const QString& file) {
        struct stat wanted {};
        if (::stat(QFile::encodeName(file).constData(), &wanted) != 0) {
            return false;
        }
        const QString descriptors = QStringLiteral("/proc/self/fd");
        for (const QString& fd : QDir(descriptors).entryList(QDir::Files | QDir::System)) {
            struct stat status {};
            if (::stat(QFile::encodeName(descriptors + QLatin1Char('/') + fd).constData(), &status) == 0 &&
                status.st_dev == wanted.st_dev && status.st_ino == wanted.st_ino) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(heldOpen(shoot));
    killHolder();

    qobject_cast<TextDocument*>(document)->setText("saved");
    ASSERT_TRUE(controller.save(*document));
    EXPECT_FALSE(heldOpen(shoot));
    const QString hardLink = path(QStringLiteral("hard.txt"));
    ASSERT_EQ(::link(QFile::encodeName(shoot).constData(), QFile::encodeName(hardLink).constData()), 0);
    EXPECT_EQ(kindOf([&] { other.openDocument(hardLink); }), DocumentError::Kind::openElsewhere);
    controller.discard(*document);
    Platform::Document* after = other.openDocument(hardLink);
    ASSERT_NE(after, nullptr);
    other.discard(*after);
}

// The file is held for every process whatever runtime folder each has: another private
// one, none (its identity locks then go to its temporary folder), or one where no lock
// can be made. Reached by a hard link and with another lock folder (another cache),
// only the file's identity can tell it is one file; it does, also after a save put a
// new file in its place.
TEST_F(DocumentLockTest, TheFileIsHeldWhateverRuntimeFolderEachProcessHas) {
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const auto privateFolder = [&](const QString& name) {
        const QString made = path(name);
        EXPECT_TRUE(QDir().mkpath(made));
        EXPECT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
        return made;
    };
    const QString ours = privateFolder(QStringLiteral("run-ours"));
    const QString unusable = privateFolder(QStringLiteral("run-unusable"));
    // Where "open-files" is a file, no lock can be made.
    writeFile(unusable + QStringLiteral("/open-files"), "not a folder");
    const struct {
        const char* name;
        std::optional<QString> runtime;
    } cases[] = {
        {"another runtime folder", privateFolder(QStringLiteral("run-other"))},
        {"no runtime folder", std::nullopt},
        {"a runtime folder where no lock can be made", unusable},
    };
    const auto useRuntime = [](const std::optional<QString>& runtime) {
        if (runtime) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*runtime));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    };
    int made = 0;
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const QString shoot = path(QStringLiteral("shoot-%1.txt").arg(++made));
        writeFile(shoot, "text:original");
        const QString hardLink = shoot + QStringLiteral(".link");
        ASSERT_EQ(::link(QFile::encodeName(shoot).constData(), QFile::encodeName(hardLink).constData()), 0);
        DocumentController elsewhere{defaults};
        Platform::DocumentType type = TextDocument::type();
        type.lockFolder = path(QStringLiteral("other-cache/photo.vantmere.Test/open"));
        elsewhere.setDocumentType(type);

        useRuntime(ours);
        Platform::Document* document = controller.openDocument(shoot);
        ASSERT_NE(document, nullptr);
        useRuntime(example.runtime);
        EXPECT_EQ(kindOf([&] { elsewhere.openDocument(hardLink); }), DocumentError::Kind::openElsewhere);

        useRuntime(ours);
        qobject_cast<TextDocument*>(document)->setText("saved");
        ASSERT_TRUE(controller.save(*document));
        useRuntime(example.runtime);
        EXPECT_EQ(kindOf([&] { elsewhere.openDocument(shoot); }), DocumentError::Kind::openElsewhere);
        EXPECT_TRUE(elsewhere.documents().empty());

        useRuntime(ours);
        controller.discard(*document);
        useRuntime(example.runtime);
        Platform::Document* after = elsewhere.openDocument(shoot);
        ASSERT_NE(after, nullptr);
        elsewhere.discard(*after);
    }
    if (hadRuntime) {
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

// A document whose file was deleted while it is open holds nothing that keeps out a new
// file made later in the same inode: that one opens for changes.
TEST_F(DocumentLockTest, ANewFileInTheInodeOfADeletedOpenFileIsNoOtherWindows) {
    const QString deleted = path(QStringLiteral("deleted.txt"));
    writeFile(deleted, "text:open");
    struct stat held {};
    ASSERT_EQ(::stat(QFile::encodeName(deleted).constData(), &held), 0);
    Platform::Document* document = controller.openDocument(deleted);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(QFile::remove(deleted));

    // The file system hands the freed inode to one of the next files made, mostly the first.
    QString reused;
    for (int attempt = 0; attempt < 200 && reused.isEmpty(); ++attempt) {
        const QString candidate = path(QStringLiteral("new-%1.txt").arg(attempt));
        writeFile(candidate, "text:new");
        struct stat made {};
        ASSERT_EQ(::stat(QFile::encodeName(candidate).constData(), &made), 0);
        if (made.st_dev == held.st_dev && made.st_ino == held.st_ino) {
            reused = candidate;
        }
    }
    if (reused.isEmpty()) {
        GTEST_SKIP() << "this file system handed out no freed inode again";
    }
    struct statx born {};
    if (::statx(AT_FDCWD, QFile::encodeName(reused).constData(), 0, STATX_BTIME, &born) != 0 ||
        (born.stx_mask & STATX_BTIME) == 0) {
        GTEST_SKIP() << "this file system keeps no birth time, which alone tells the two files apart";
    }
    Platform::Document* opened = other.openDocument(reused);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isReadOnly());
    EXPECT_EQ(qobject_cast<TextDocument*>(opened)->text(), QByteArray("new"));
    other.discard(*opened);
    controller.discard(*document);
}

} // namespace
