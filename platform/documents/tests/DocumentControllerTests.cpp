#include "platform/concurrency/MainThread.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/tests/PermissionsBind.h"
#include "platform/documents/tests/TextDocument.h"
#include "platform/testing/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Testing::readFile;
using Testing::writeFile;

using Platform::DocumentController;
using Platform::DocumentError;
using Testing::TextDocument;

class DocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        controller.setDocumentType(TextDocument::type());
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    TextDocument& text(Platform::Document* document) { return *qobject_cast<TextDocument*>(document); }

    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    DocumentController controller{defaults};
};

TEST_F(DocumentControllerTest, NewDocumentIsCurrentUntitledAndNotEdited) {
    auto* document = controller.newDocument();
    EXPECT_EQ(controller.currentDocument(), document);
    EXPECT_FALSE(document->fileURL());
    EXPECT_EQ(document->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(document->fileType(), QStringLiteral("photo.vantmere.test.text"));
    EXPECT_FALSE(document->isEdited());
}

TEST_F(DocumentControllerTest, ChangesMarkTheDocumentEditedUntilCleared) {
    auto* document = controller.newDocument();
    std::vector<bool> marks;
    QObject::connect(document, &Platform::Document::editedChanged,
                     [&](bool edited) { marks.push_back(edited); });
    document->updateChangeCount(Platform::ChangeKind::done);
    document->updateChangeCount(Platform::ChangeKind::done);
    document->updateChangeCount(Platform::ChangeKind::undone);
    EXPECT_TRUE(document->isEdited());
    document->updateChangeCount(Platform::ChangeKind::undone);
    EXPECT_FALSE(document->isEdited());
    document->updateChangeCount(Platform::ChangeKind::done);
    document->updateChangeCount(Platform::ChangeKind::cleared);
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DocumentControllerTest, SaveAsWritesTheFileAndClearsTheEditedMark) {
    auto* document = controller.newDocument();
    text(document).setText("hello");
    ASSERT_TRUE(document->isEdited());
    controller.saveAs(*document, path(QStringLiteral("one.txt")));
    EXPECT_EQ(readFile(path(QStringLiteral("one.txt"))), QByteArray("text:hello"));
    EXPECT_EQ(document->fileURL(), path(QStringLiteral("one.txt")));
    EXPECT_EQ(document->displayName(), QStringLiteral("one"));
    EXPECT_FALSE(document->isEdited());
    EXPECT_EQ(controller.recentDocuments(), QStringList{path(QStringLiteral("one.txt"))});

    text(document).setText("again");
    controller.save(*document);
    EXPECT_EQ(readFile(path(QStringLiteral("one.txt"))), QByteArray("text:again"));
}

// While the file is written (off the main thread), the main thread's events go on: an
// edit, a close and a discard that arrive then each find the document as a save in
// progress leaves it.
TEST_F(DocumentControllerTest, WhatArrivesWhileASaveWritesFindsTheDocumentWhole) {
    enum class Arrives { nothing, edit, close, discard };
    const struct {
        Arrives arrives;
        bool editedAfter;
        bool openAfter;
    } cases[] = {{Arrives::nothing, false, true},
                 {Arrives::edit, true, true},
                 {Arrives::close, false, true},
                 {Arrives::discard, false, false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(int(example.arrives));
        auto* document = controller.newDocument();
        text(document).setText("saved");
        QPointer<Platform::Document> held(document);
        std::optional<bool> closed;
        bool onMainWhileWriting = false;
        std::vector<QString> events;
        QObject::connect(&controller, &DocumentController::savingEnded, document,
                         [&] { events.push_back(QStringLiteral("ended")); });
        QObject::connect(&controller, &DocumentController::documentRemoved, document,
                         [&] { events.push_back(QStringLiteral("removed")); });
        text(document).setWhileWriting([&] {
            Platform::runOnMain([&] {
                onMainWhileWriting = true;
                switch (example.arrives) {
                case Arrives::nothing:
                    break;
                case Arrives::edit:
                    document->updateChangeCount(Platform::ChangeKind::done);
                    break;
                case Arrives::close:
                    closed = controller.close(*document);
                    break;
                case Arrives::discard:
                    controller.discard(*document);
                    break;
                }
            });
            // The main thread takes the task meanwhile.
            QThread::msleep(150);
        });
        const QString file = path(QStringLiteral("during %1.txt").arg(int(example.arrives)));
        controller.saveAs(*document, file);

        EXPECT_TRUE(onMainWhileWriting);
        EXPECT_EQ(readFile(file), QByteArray("text:saved"));
        EXPECT_EQ(held != nullptr, example.openAfter);
        if (held) {
            EXPECT_EQ(held->isEdited(), example.editedAfter);
            EXPECT_EQ(held->fileURL(), file);
            EXPECT_FALSE(controller.isSaving(*held));
            controller.discard(*held);
        } else {
            EXPECT_EQ(events, (std::vector<QString>{"ended", "removed"}));
        }
        if (example.arrives == Arrives::close) {
            EXPECT_EQ(closed, std::optional(false));
        }
    }
}

TEST_F(DocumentControllerTest, SavingAnUntitledDocumentNeedsALocation) {
    auto* document = controller.newDocument();
    try {
        controller.save(*document);
        FAIL() << "saved without a location";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::noFileLocation);
    }
}

TEST_F(DocumentControllerTest, OneFileIsNeverOpenedTwice) {
    writeFile(path(QStringLiteral("a.txt")), "text:a");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.txt")), path(QStringLiteral("link.txt"))));
    auto* first = controller.openDocument(path(QStringLiteral("a.txt")));
    controller.newDocument();
    const QStringList spellings{path(QStringLiteral("a.txt")), folder.path() + QStringLiteral("/./a.txt"),
                                path(QStringLiteral("link.txt"))};
    for (const QString& spelling : spellings) {
        EXPECT_EQ(controller.openDocument(spelling), first) << spelling.toStdString();
        EXPECT_EQ(controller.currentDocument(), first);
    }
    EXPECT_EQ(controller.documents().size(), 2u);
}

TEST_F(DocumentControllerTest, ACopiedFileOpensBesideItsOriginal) {
    writeFile(path(QStringLiteral("a.txt")), "text:a");
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("a.txt")), path(QStringLiteral("a copy.txt"))));
    auto* original = controller.openDocument(path(QStringLiteral("a.txt")));
    auto* copy = controller.openDocument(path(QStringLiteral("a copy.txt")));
    EXPECT_NE(original, copy);
    EXPECT_EQ(controller.documents().size(), 2u);
}

TEST_F(DocumentControllerTest, SaveAsOverAnotherOpenDocumentsFileIsRefused) {
    writeFile(path(QStringLiteral("a.txt")), "text:a");
    controller.openDocument(path(QStringLiteral("a.txt")));
    auto* other = controller.newDocument();
    text(other).setText("b");
    try {
        controller.saveAs(*other, path(QStringLiteral("a.txt")));
        FAIL() << "replaced an open document's file";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::fileInUse);
    }
    EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), QByteArray("text:a"));
}

TEST_F(DocumentControllerTest, AFileThatCannotBeReadAddsNoDocumentAndStaysUntouched) {
    writeFile(path(QStringLiteral("foreign.txt")), "binary");
    EXPECT_THROW(controller.openDocument(path(QStringLiteral("foreign.txt"))), Platform::Error);
    EXPECT_THROW(controller.openDocument(path(QStringLiteral("missing.txt"))), DocumentError);
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_EQ(controller.currentDocument(), nullptr);
    EXPECT_EQ(readFile(path(QStringLiteral("foreign.txt"))), QByteArray("binary"));
    EXPECT_TRUE(controller.recentDocuments().isEmpty());
}

TEST_F(DocumentControllerTest, AFailedWriteKeepsThePreviousFileAndLeavesNothingBehind) {
    auto* document = controller.newDocument();
    text(document).setText("first");
    controller.saveAs(*document, path(QStringLiteral("doc.txt")));
    text(document).setText("second version");
    text(document).setFailsWhileWriting(true);
    EXPECT_THROW(controller.save(*document), Platform::Error);
    EXPECT_EQ(readFile(path(QStringLiteral("doc.txt"))), QByteArray("text:first"));
    EXPECT_TRUE(document->isEdited());
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("defaults.ini"), QStringLiteral("doc.txt")}));
}

TEST_F(DocumentControllerTest, SavingIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    const QString sub = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(sub));
    auto* document = controller.newDocument();
    text(document).setText("kept");
    controller.saveAs(*document, sub + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    text(document).setText("lost");
    const Testing::PermissionsBind permissionsBind;
    try {
        controller.save(*document);
        FAIL() << "saved into a read-only folder";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::couldNotWrite);
        EXPECT_FALSE(error.recoverySuggestion().isEmpty());
    }
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(sub + QStringLiteral("/doc.txt")), QByteArray("text:kept"));
    EXPECT_TRUE(document->isEdited());
}

TEST_F(DocumentControllerTest, ReplacingAFileKeepsItsPermissions) {
    auto* document = controller.newDocument();
    text(document).setText("one");
    controller.saveAs(*document, path(QStringLiteral("doc.txt")));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("doc.txt")), permissions));
    text(document).setText("two");
    controller.save(*document);
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("doc.txt"))) & 0x0fff & ~0x0f00,
              permissions & 0x0fff & ~0x0f00);
}

TEST_F(DocumentControllerTest, RevertReadsTheFileIntoANewCurrentDocument) {
    writeFile(path(QStringLiteral("a.txt")), "text:stored");
    auto* document = controller.openDocument(path(QStringLiteral("a.txt")));
    text(document).setText("changed");
    Platform::Document* replaced = nullptr;
    QObject::connect(&controller, &DocumentController::documentReplaced,
                     [&](Platform::Document* previous, Platform::Document*) { replaced = previous; });
    auto* reverted = controller.revert(*document);
    EXPECT_EQ(replaced, document);
    EXPECT_EQ(text(reverted).text(), QByteArray("stored"));
    EXPECT_FALSE(reverted->isEdited());
    EXPECT_EQ(controller.currentDocument(), reverted);
    EXPECT_EQ(controller.documents(), std::vector<Platform::Document*>{reverted});
}

TEST_F(DocumentControllerTest, ClosingAnEditedDocumentAsksFirst) {
    struct Case {
        DocumentController::CloseAnswer answer;
        bool closed;
        QByteArray stored;
    };
    const std::vector<Case> cases{{DocumentController::CloseAnswer::cancel, false, "text:old"},
                                  {DocumentController::CloseAnswer::discard, true, "text:old"},
                                  {DocumentController::CloseAnswer::save, true, "text:new"}};
    for (const Case& item : cases) {
        writeFile(path(QStringLiteral("a.txt")), "text:old");
        auto* document = controller.openDocument(path(QStringLiteral("a.txt")));
        text(document).setText("new");
        int asked = 0;
        controller.setClosePrompt([&](Platform::Document&) {
            ++asked;
            return item.answer;
        });
        EXPECT_EQ(controller.close(*document), item.closed);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(controller.documents().empty(), item.closed);
        EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), item.stored);
        if (!item.closed) {
            controller.discard(*document);
        }
    }
}

TEST_F(DocumentControllerTest, ClosingAnUntitledDocumentWithSaveAsksForALocation) {
    auto* document = controller.newDocument();
    text(document).setText("fresh");
    controller.setClosePrompt([](Platform::Document&) { return DocumentController::CloseAnswer::save; });
    EXPECT_FALSE(controller.close(*document)) << "no location prompt: cancelled";
    controller.setSaveLocationPrompt([&](Platform::Document&) { return path(QStringLiteral("new.txt")); });
    EXPECT_TRUE(controller.close(*document));
    EXPECT_EQ(readFile(path(QStringLiteral("new.txt"))), QByteArray("text:fresh"));
}

TEST_F(DocumentControllerTest, ClosingTheCurrentDocumentMakesAnotherOneCurrent) {
    auto* first = controller.newDocument();
    auto* second = controller.newDocument();
    EXPECT_EQ(controller.currentDocument(), second);
    EXPECT_TRUE(controller.close(*second));
    EXPECT_EQ(controller.currentDocument(), first);
    EXPECT_TRUE(controller.close(*first));
    EXPECT_EQ(controller.currentDocument(), nullptr);
}

} // namespace

namespace {

TEST(DocumentControllerFailureTest, ADocumentThatCannotBeMadeIsReportedAndNotAdded) {
    QTemporaryDir folder;
    Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    DocumentController controller(defaults);
    Platform::DocumentType type = TextDocument::type();
    type.makeNew = []() -> std::unique_ptr<Platform::Document> {
        throw Platform::Error(QStringLiteral("No database could be made."));
    };
    controller.setDocumentType(type);
    try {
        controller.newDocument();
        FAIL() << "made a document";
    } catch (const Platform::Error& error) {
        EXPECT_EQ(error.description(), QStringLiteral("No database could be made."));
    }
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_EQ(controller.currentDocument(), nullptr);
}

} // namespace
