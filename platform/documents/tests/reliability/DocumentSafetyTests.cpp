// Saves that must not lose the user's work: files changed by another program,
// read-only files, leftovers of a killed save, and failures told in plain words.
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/SafeSave.h"
#include "platform/documents/tests/TextDocument.h"
#include "platform/testing/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

using Testing::readFile;
using Testing::writeFile;

using Platform::DocumentController;
using Platform::DocumentError;
using Testing::TextDocument;

// A file last touched long ago, as the leftovers of a save killed yesterday are.
void writeOldFile(const QString& path) {
    writeFile(path, "partial");
    QFile file(path);
    // setFileTime needs an open file, hence the ReadWrite open after writeFile has written and
    // closed it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
}

// Each test gets a fresh temporary folder holding both its documents and its defaults file. The
// controller makes TextDocuments because of the type set in SetUp.
class DocumentSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        controller.setDocumentType(TextDocument::type());
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    // Assumes the document is a TextDocument, which holds because SetUp gave the controller that
    // type.
    TextDocument& text(Platform::Document* document) { return *qobject_cast<TextDocument*>(document); }

    // A document saved at `name` and edited since.
    TextDocument& savedAndEdited(const QString& name) {
        auto& document = text(controller.newDocument());
        document.setText("first");
        // After this line the file holds "text:first"; the next line leaves the document edited
        // with "second".
        controller.saveAs(document, path(name));
        document.setText("second");
        return document;
    }

    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    DocumentController controller{defaults};
};

TEST_F(DocumentSafetyTest, AFileChangedByAnotherProgramIsReplacedOnlyWhenTheUserSaysSo) {
    // Each case says whether a changed-file prompt is installed, what it answers, and whether the
    // save should go through.
    const struct {
        const char* name;
        bool promptSet;
        bool answer;
        bool saved;
    } cases[] = {
        {"no prompt", false, false, false},
        {"cancelled", true, false, false},
        {"save anyway", true, true, true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // One file per case, named after it, for example "save anyway.txt".
        const QString file = path(QStringLiteral("%1.txt").arg(QString::fromLatin1(example.name)));
        TextDocument& document = savedAndEdited(QFileInfo(file).fileName());
        // Another program writes its own version in its own way: a new file renamed over.
        writeFile(file + QStringLiteral(".other"), "text:theirs");
        ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".other")).constData(),
                           QFile::encodeName(file).constData()),
                  0);
        // Counts how often the prompt runs; a case without a prompt must see zero.
        int asked = 0;
        if (example.promptSet) {
            controller.setChangedFilePrompt([&](Platform::Document& changed) {
                EXPECT_EQ(&changed, &document);
                ++asked;
                return example.answer;
            });
        }
        // With no prompt installed the save is refused, the same as a cancelled prompt.
        EXPECT_EQ(controller.save(document), example.saved);
        EXPECT_EQ(asked, example.promptSet ? 1 : 0);
        EXPECT_EQ(readFile(file), example.saved ? QByteArray("text:second") : QByteArray("text:theirs"));
        // A refused save leaves the edit unsaved; a completed one clears the edited state.
        EXPECT_EQ(document.isEdited(), !example.saved);
        // Clearing the prompt and discarding the document leaves the controller as the next case
        // expects it.
        controller.setChangedFilePrompt({});
        controller.discard(document);
    }
}

TEST_F(DocumentSafetyTest, OnlyAnotherProgramsChangeIsAskedAbout) {
    TextDocument& document = savedAndEdited(QStringLiteral("Mine.txt"));
    int asked = 0;
    controller.setChangedFilePrompt([&](Platform::Document&) {
        ++asked;
        return false;
    });
    // Its own saves, one after another, then the file rewritten in place by another program.
    EXPECT_TRUE(controller.save(document));
    document.setText("third");
    EXPECT_TRUE(controller.save(document));
    EXPECT_EQ(asked, 0);
    // Another program rewrites the file in place, not by renaming over it. This still counts as a
    // change and is asked about.
    writeFile(path(QStringLiteral("Mine.txt")), "text:third, edited elsewhere");
    document.setText("fourth");
    // The prompt answers no, so the save is refused.
    EXPECT_FALSE(controller.save(document));
    EXPECT_EQ(asked, 1);

    // Reopened, the document knows the file as it is now.
    controller.discard(document);
    // Reopening reads the file afresh, so its current state becomes the known one and the next
    // save asks nothing.
    auto& reopened = text(controller.openDocument(path(QStringLiteral("Mine.txt"))));
    reopened.setText("fifth");
    EXPECT_TRUE(controller.save(reopened));
    EXPECT_EQ(asked, 1);
}

TEST_F(DocumentSafetyTest, AClosingDocumentWhoseFileChangedStaysOpenWhenTheSaveIsCancelled) {
    TextDocument& document = savedAndEdited(QStringLiteral("Closing.txt"));
    writeFile(path(QStringLiteral("Closing.txt")), "text:theirs, longer");
    // The close prompt always answers save; the changed-file prompt then declines to replace the
    // other program's version.
    controller.setClosePrompt([](Platform::Document&) { return DocumentController::CloseAnswer::save; });
    controller.setChangedFilePrompt([](Platform::Document&) { return false; });
    // Closing fails because the save it needed did not happen, so the document stays in the
    // controller's list.
    EXPECT_FALSE(controller.close(document));
    EXPECT_EQ(controller.documents().size(), 1U);
    EXPECT_EQ(readFile(path(QStringLiteral("Closing.txt"))), QByteArray("text:theirs, longer"));
}

TEST_F(DocumentSafetyTest, AReadOnlyFileIsNeverReplaced) {
    // By Save, by Save As onto it, and by the Save answer of the close question.
    for (const int road : {0, 1, 2}) {
        SCOPED_TRACE(road);
        const QString file = path(QStringLiteral("Locked %1.txt").arg(road));
        TextDocument& document = savedAndEdited(QFileInfo(file).fileName());
        // Mode 0444 removes all write permission from the saved file.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        try {
            if (road == 0) {
                controller.save(document);
            } else if (road == 1) {
                controller.saveAs(document, file);
            } else {
                controller.setClosePrompt(
                    [](Platform::Document&) { return DocumentController::CloseAnswer::save; });
                controller.close(document);
            }
            // ADD_FAILURE records the failure without leaving the test, so the file and
            // edited-state checks below still run for this way of saving.
            ADD_FAILURE() << "saved over a read-only file";
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.kind(), DocumentError::Kind::readOnly);
            // The reason names only the file's name, not its folder, in curly quotes.
            EXPECT_EQ(error.failureReason(),
                      QStringLiteral("The file “%1” is read-only.").arg(QFileInfo(file).fileName()));
            EXPECT_FALSE(error.recoverySuggestion().isEmpty());
        }
        // The file still holds the first save, and the edit stays unsaved.
        EXPECT_EQ(readFile(file), QByteArray("text:first"));
        EXPECT_TRUE(document.isEdited());
        // Cleared so that the next way of saving, or the fixture's end, runs without the close
        // prompt.
        controller.setClosePrompt({});
    }
}

// A link that another program put in the file's place leads a save into another file:
// Save asks where to save instead, saying so, and writes neither file, even where the
// changed-file question would have said Save Anyway.
TEST_F(DocumentSafetyTest, ALinkPutInTheFilesPlaceIsNeverWrittenThrough) {
    TextDocument& document = savedAndEdited(QStringLiteral("Mine.txt"));
    writeFile(path(QStringLiteral("Other.txt")), "text:other");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Mine.txt"))));
    // The link target is relative, so it resolves inside the same folder, to Other.txt.
    ASSERT_TRUE(QFile::link(QStringLiteral("Other.txt"), path(QStringLiteral("Mine.txt"))));
    std::vector<Platform::FilePlace::Change> asked;
    // Returning no path means the user picked no new place, so Save ends without writing.
    controller.setMovedFilePrompt([&](Platform::Document&, Platform::FilePlace::Change change) {
        asked.push_back(change);
        return std::optional<QString>();
    });
    // Even a changed-file prompt that always answers yes must not lead to writing through the
    // link.
    controller.setChangedFilePrompt([](Platform::Document&) { return true; });
    EXPECT_FALSE(controller.save(document));
    // The moved-file prompt ran exactly once, and it was told the file now links elsewhere.
    EXPECT_EQ(asked, std::vector{Platform::FilePlace::Change::linkedElsewhere});
    EXPECT_EQ(readFile(path(QStringLiteral("Other.txt"))), QByteArray("text:other"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Mine.txt"))).isSymLink());
    EXPECT_TRUE(document.isEdited());
    controller.setMovedFilePrompt({});
    controller.setChangedFilePrompt({});
}

// The folder of the last save is where a save dialog may start while it is that folder;
// another folder made at its path is not it.
TEST_F(DocumentSafetyTest, TheLastSaveFolderIsOfferedOnlyWhileItIsTheSameFolder) {
    // Before any save there is no folder to offer.
    EXPECT_EQ(controller.lastSaveFolder().folder(), std::nullopt);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Shoots"))));
    savedAndEdited(QStringLiteral("Shoots/Mine.txt"));
    EXPECT_EQ(controller.lastSaveFolder().folder(), path(QStringLiteral("Shoots")));
    // Once the folder is renamed, its path no longer leads to it, so nothing is offered.
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("Shoots")), path(QStringLiteral("Shoots moved"))));
    EXPECT_EQ(controller.lastSaveFolder().folder(), std::nullopt);
    // A new folder at the old path is a different folder and is still not offered.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Shoots"))));
    EXPECT_EQ(controller.lastSaveFolder().folder(), std::nullopt);
}

TEST_F(DocumentSafetyTest, ASaveRemovesTheLeftoversOfAKilledSaveOfTheSameFile) {
    TextDocument& document = savedAndEdited(QStringLiteral("Spring Shoot.shotlist"));
    // Dot-named files of this document with an extra suffix, some with -journal, -wal or -shm
    // after it. All of them are made old below, so the save must remove them.
    const QStringList leftovers{
        QStringLiteral(".Spring Shoot.shotlist.a8Kq0Z"),
        QStringLiteral(".Spring Shoot.shotlist.a8Kq0Z-journal"),
        QStringLiteral(".Spring Shoot.shotlist.Pq31xY-wal"),
        QStringLiteral(".Spring Shoot.shotlist.Pq31xY-shm"),
    };
    // These differ from the leftovers in the document name, in the missing leading dot, or in the
    // shape of the suffix, and must survive the save.
    const QStringList kept{
        // Another document's, a save of this one running right now, the user's own files.
        QStringLiteral(".Autumn.shotlist.a8Kq0Z"),
        QStringLiteral(".Spring Shoot.shotlist.notmine1"),
        QStringLiteral("Spring Shoot.shotlist.a8Kq0Z"),
        QStringLiteral(".Spring Shoot.shotlist.ab-cd"),
    };
    // Every name gets an old modification time, so only its name decides whether it goes.
    for (const QString& name : leftovers + kept) {
        writeOldFile(path(name));
    }
    const QString running = path(QStringLiteral(".Spring Shoot.shotlist.R7unng"));
    // Written just now, so it stands for a save still in progress and must not be removed,
    // although its name has the leftover form.
    writeFile(running, "being written by another save");
    // A link is never followed or removed.
    const QString outside = path(QStringLiteral("outside.txt"));
    writeFile(outside, "keep");
    // The link is named like a leftover, but neither it nor the file it points to may be touched.
    const QString link = path(QStringLiteral(".Spring Shoot.shotlist.L1nk00"));
    ASSERT_TRUE(QFile::link(outside, link));

    ASSERT_TRUE(controller.save(document));
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
    // The save itself still completes and writes the current text.
    EXPECT_EQ(readFile(path(QStringLiteral("Spring Shoot.shotlist"))), QByteArray("text:second"));
}

TEST(DocumentErrorWording, EachReasonNamesWhatWentWrongInPlainWords) {
    const QString file = QDir::temp().filePath(QStringLiteral("Shoot/Spring Shoot.shotlist"));
    // Each case pairs an errno and a kind of failure with the exact reason shown to the user.
    const struct {
        int error;
        DocumentError::Kind kind;
        QString reason;
    } cases[] = {
        {ENOSPC, DocumentError::Kind::couldNotWrite, QStringLiteral("There isn’t enough space on the disk.")},
        {EDQUOT, DocumentError::Kind::couldNotWrite, QStringLiteral("There isn’t enough space on the disk.")},
        {EROFS, DocumentError::Kind::couldNotReplace, QStringLiteral("The disk is read-only.")},
        {EACCES, DocumentError::Kind::couldNotWrite,
         QStringLiteral("You don’t have permission to save in the folder “Shoot”.")},
        {EPERM, DocumentError::Kind::couldNotReplace,
         QStringLiteral("You don’t have permission to save in the folder “Shoot”.")},
        {EACCES, DocumentError::Kind::couldNotRead,
         QStringLiteral("You don’t have permission to open the file “Spring Shoot.shotlist”.")},
        {ENOENT, DocumentError::Kind::couldNotWrite,
         QStringLiteral("The folder “%1” doesn’t exist.").arg(QFileInfo(file).absolutePath())},
        {EISDIR, DocumentError::Kind::couldNotRead,
         QStringLiteral("“Spring Shoot.shotlist” is a folder, not a file.")},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.error);
        // Every case uses the same file, so only the errno and the kind vary.
        const DocumentError error(example.kind, file, example.error);
        EXPECT_EQ(error.failureReason(), example.reason);
        // Whatever the reason, the description names the file in curly quotes.
        EXPECT_TRUE(error.description().contains(QStringLiteral("“Spring Shoot.shotlist”")));
    }
    // A full disk also comes with advice on what to do.
    EXPECT_FALSE(
        DocumentError(DocumentError::Kind::couldNotWrite, file, ENOSPC).recoverySuggestion().isEmpty());
}

} // namespace
