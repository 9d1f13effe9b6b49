/*
 * Tests DocumentController with the TextDocument test type against files in a temporary folder:
 * making, editing, saving, opening, reverting and closing documents. They also cover what happens
 * when main-thread events arrive while a write or a read runs off the main thread. meanwhileOnMain
 * is how those tests reach the main thread from the worker: it posts a task and blocks the worker
 * until the task lets it go on, so each case sees the controller at one fixed point of a save or a
 * read. Each fixture test gets a fresh folder, defaults file and controller.
 */
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/OffMainThread.h"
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
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <utility>

namespace {

using Testing::readFile;
using Testing::writeFile;

using Platform::DocumentController;
using Platform::DocumentError;
using Testing::TextDocument;

// Posts `task` to the main thread from a write or read under way, and lets that work go on
// once the task has run there, or once it calls `goOn` before it waits for the work itself.
// False when the main thread never took it.
bool meanwhileOnMain(std::function<void(const std::function<void()>& goOn)> task) {
    // The once_flag lets goOn be called by the task and again after it returns without setting the
    // promise twice, which std::promise would refuse with an exception.
    struct Gate {
        std::promise<void> open;
        std::once_flag once;
    };
    // Shared so that the posted task still has its gate if the wait below times out and this
    // function returns first.
    const auto gate = std::make_shared<Gate>();
    std::future<void> opened = gate->open.get_future();
    // The task runs first and goOn after it, so by default the worker resumes only once the task
    // has finished. A task that calls goOn early lets the worker resume while the task itself
    // still waits on that work.
    Platform::runOnMain([gate, task = std::move(task)] {
        const std::function<void()> goOn = [gate] {
            std::call_once(gate->once, [&] { gate->open.set_value(); });
        };
        task(goOn);
        goOn();
    });
    // A bound for a main thread that never turns its events, which is the fault.
    return opened.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

// For tasks that never need the worker to resume before they end.
bool meanwhileOnMain(std::function<void()> task) {
    return meanwhileOnMain([task = std::move(task)](const std::function<void()>&) { task(); });
}

class DocumentControllerTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test when the temporary folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Tests that need other reading or making behaviour set a changed copy of this type over
        // it.
        controller.setDocumentType(TextDocument::type());
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    TextDocument& text(Platform::Document* document) { return *qobject_cast<TextDocument*>(document); }

    QTemporaryDir folder;
    // Declared after folder so that the defaults file lies inside it; the controller, declared
    // last, is built last and destroyed first.
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    DocumentController controller{defaults};
};

TEST_F(DocumentControllerTest, NewDocumentIsCurrentUntitledAndNotEdited) {
    auto* document = controller.newDocument();
    EXPECT_EQ(controller.currentDocument(), document);
    // An untitled document has no file URL until a save gives it one.
    EXPECT_FALSE(document->fileURL());
    EXPECT_EQ(document->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(document->fileType(), QStringLiteral("photo.vantmere.test.text"));
    EXPECT_FALSE(document->isEdited());
}

// done raises a count and undone lowers it: done, done, undone leaves one, so the document is
// still edited, and a second undone brings it to zero. cleared ends the edited state whatever the
// count.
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
    // The signal fires only when the edited state changes: six calls give four marks.
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DocumentControllerTest, SaveAsWritesTheFileAndClearsTheEditedMark) {
    auto* document = controller.newDocument();
    text(document).setText("hello");
    ASSERT_TRUE(document->isEdited());
    controller.saveAs(*document, path(QStringLiteral("one.txt")));
    // TextDocument stores its text after a "text:" prefix, so "hello" is written as text:hello.
    EXPECT_EQ(readFile(path(QStringLiteral("one.txt"))), QByteArray("text:hello"));
    EXPECT_EQ(document->fileURL(), path(QStringLiteral("one.txt")));
    // The display name is the file name without its extension.
    EXPECT_EQ(document->displayName(), QStringLiteral("one"));
    EXPECT_FALSE(document->isEdited());
    // A save as also enters the file into the recent documents.
    EXPECT_EQ(controller.recentDocuments(), QStringList{path(QStringLiteral("one.txt"))});

    text(document).setText("again");
    // save writes to the file that saveAs set, without asking for a location.
    controller.save(*document);
    EXPECT_EQ(readFile(path(QStringLiteral("one.txt"))), QByteArray("text:again"));
}

// While the file is written (off the main thread), the main thread's events go on: an
// edit, a close and a discard that arrive then each find the document as a save in
// progress leaves it.
TEST_F(DocumentControllerTest, WhatArrivesWhileASaveWritesFindsTheDocumentWhole) {
    enum class Arrives { nothing, edit, close, discard };
    // Per case: a late edit leaves the document edited, a close asked during the save answers
    // false and leaves it open, and only a discard removes it.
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
        // QPointer turns null once the document is deleted, which is how the discard case is told
        // apart.
        QPointer<Platform::Document> held(document);
        std::optional<bool> closed;
        bool onMainWhileWriting = false;
        std::vector<QString> events;
        // Connected with the document as context, so these handlers are dropped with the document
        // and do not pile up across cases.
        QObject::connect(&controller, &DocumentController::savingEnded, document,
                         [&] { events.push_back(QStringLiteral("ended")); });
        QObject::connect(&controller, &DocumentController::documentRemoved, document,
                         [&] { events.push_back(QStringLiteral("removed")); });
        // Runs inside the document's write, off the main thread, and holds that write until the
        // chosen event has been handled on the main thread.
        text(document).setWhileWriting([&] {
            EXPECT_TRUE(meanwhileOnMain([&] {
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
            }));
        });
        const QString file = path(QStringLiteral("during %1.txt").arg(int(example.arrives)));
        // The expectations below take the write, and the main-thread task it waited on, to have
        // finished when saveAs returns.
        controller.saveAs(*document, file);

        EXPECT_TRUE(onMainWhileWriting);
        // The saved text reaches the file in every case, the discard included.
        EXPECT_EQ(readFile(file), QByteArray("text:saved"));
        EXPECT_EQ(held != nullptr, example.openAfter);
        if (held) {
            EXPECT_EQ(held->isEdited(), example.editedAfter);
            EXPECT_EQ(held->fileURL(), file);
            EXPECT_FALSE(controller.isSaving(*held));
            controller.discard(*held);
        } else {
            // A discard during the save removes the document only after the save has ended, so
            // "ended" comes before "removed".
            EXPECT_EQ(events, (std::vector<QString>{"ended", "removed"}));
        }
        if (example.arrives == Arrives::close) {
            // The close asked during the save answers false, not an empty optional.
            EXPECT_EQ(closed, std::optional(false));
        }
    }
}

// Reading a file goes off the main thread as well (a large one takes a while): a close,
// a save, a hand-over of the same file and another program's write that arrive meanwhile
// each leave one document, and never one that stands for a file it no longer matches.
TEST_F(DocumentControllerTest, WhatArrivesWhileAFileIsReadLeavesOneTrueDocument) {
    enum class Road { revert, open };
    enum class Arrives { nothing, closeDiscarding, closeSaving, openSameFile, otherProgramWrites };
    const struct {
        Road road;
        Arrives arrives;
        // What the document holds afterwards; empty when none is open.
        QByteArray text;
        // Whether revert or open gives back a document at all.
        bool replaced;
    } cases[] = {
        {Road::revert, Arrives::nothing, "on disk", true},
        {Road::revert, Arrives::closeDiscarding, {}, false},
        {Road::revert, Arrives::closeSaving, {}, false},
        {Road::revert, Arrives::otherProgramWrites, "theirs, longer", true},
        {Road::open, Arrives::nothing, "on disk", true},
        {Road::open, Arrives::openSameFile, "on disk", true},
        {Road::open, Arrives::otherProgramWrites, "theirs, longer", true},
    };
    // The type's reading waits on a thread of its own, as a long copy does.
    std::function<void()> whileReading;
    Platform::DocumentType type = TextDocument::type();
    // The wrapped reader first runs whileReading on a worker and waits there, then reads as the
    // plain type does. std::exchange empties whileReading, so its work runs at most once per case.
    type.makeFromFile = [plain = type.makeFromFile,
                         &whileReading](const Platform::ReadConfiguration& configuration) {
        Platform::runOffMainThread([&] {
            if (const auto work = std::exchange(whileReading, {})) {
                work();
            }
        });
        return plain(configuration);
    };
    controller.setDocumentType(type);
    for (const auto& example : cases) {
        SCOPED_TRACE(testing::Message() << int(example.road) << " " << int(example.arrives));
        const QString file =
            path(QStringLiteral("read %1 %2.txt").arg(int(example.road)).arg(int(example.arrives)));
        writeFile(file, "text:on disk");
        Platform::Document* before = nullptr;
        // Revert needs an open document, and its edit makes a close ask the close prompt.
        if (example.road == Road::revert) {
            before = controller.openDocument(file);
            text(before).setText("edited");
        }
        // Documents that came in, opened or as a replacement.
        int added = 0;
        // Both signals count, so a revert, which replaces, and an open, which adds, should each
        // count one.
        const QMetaObject::Connection counting[] = {
            QObject::connect(&controller, &DocumentController::documentAdded, [&] { ++added; }),
            QObject::connect(&controller, &DocumentController::documentReplaced, [&] { ++added; })};
        Platform::Document* inner = nullptr;
        whileReading = [&] {
            // A close or an open of the file may wait for the read: the read goes on meanwhile.
            EXPECT_TRUE(meanwhileOnMain([&](const std::function<void()>& goOn) {
                switch (example.arrives) {
                case Arrives::nothing:
                    break;
                case Arrives::closeDiscarding:
                case Arrives::closeSaving:
                    goOn();
                    controller.setClosePrompt([&](Platform::Document&) {
                        return example.arrives == Arrives::closeSaving
                                   ? DocumentController::CloseAnswer::save
                                   : DocumentController::CloseAnswer::discard;
                    });
                    // Both answers close it, one saving "edited" over the file and one dropping
                    // it, so the revert then has no document to replace and yields none.
                    EXPECT_TRUE(controller.close(*before));
                    controller.setClosePrompt({});
                    break;
                case Arrives::openSameFile:
                    goOn();
                    // Opening the file being read must give back the document that the read
                    // produces, not a second one.
                    inner = controller.openDocument(file);
                    break;
                case Arrives::otherProgramWrites:
                    // Done before the plain read begins, so the document is expected to hold this
                    // newer text.
                    writeFile(file, "text:theirs, longer");
                    break;
                }
            }));
        };
        Platform::Document* result =
            example.road == Road::revert ? controller.revert(*before) : controller.openDocument(file);
        // Disconnected before the case ends, because the handlers capture this case's added by
        // reference.
        for (const QMetaObject::Connection& connection : counting) {
            QObject::disconnect(connection);
        }

        EXPECT_EQ(result != nullptr, example.replaced);
        if (example.text.isEmpty()) {
            // With no document left, neither signal may have fired.
            EXPECT_TRUE(controller.documents().empty());
            EXPECT_EQ(added, 0);
        } else {
            ASSERT_EQ(controller.documents().size(), 1U);
            EXPECT_EQ(controller.documents().front(), result);
            EXPECT_EQ(text(result).text(), example.text);
            EXPECT_EQ(added, 1);
        }
        // Only the openSameFile case sets inner.
        if (inner != nullptr) {
            EXPECT_EQ(inner, result);
        }
        if (example.arrives == Arrives::closeSaving) {
            EXPECT_EQ(readFile(file), QByteArray("text:edited"));
        }
        if (example.arrives == Arrives::otherProgramWrites) {
            // What was read may predate their write: saving over it asks first.
            EXPECT_FALSE(controller.save(*result));
            EXPECT_EQ(readFile(file), QByteArray("text:theirs, longer"));
        }
        // Discarded so the next case starts with no documents, since the cases with text expect
        // exactly one afterwards.
        for (Platform::Document* document : controller.documents()) {
            controller.discard(*document);
        }
    }
}

// A Save answer to the close question writes what the document held when the write
// began; a change committed while it wrote is not in the file, so the question comes
// again rather than the change being dropped.
TEST_F(DocumentControllerTest, AChangeMadeWhileACloseSavesIsAskedAboutAgain) {
    const struct {
        DocumentController::CloseAnswer second;
        bool closed;
        QByteArray file;
    } cases[] = {{DocumentController::CloseAnswer::save, true, "text:later"},
                 {DocumentController::CloseAnswer::discard, true, "text:first"},
                 {DocumentController::CloseAnswer::cancel, false, "text:first"}};
    for (const auto& example : cases) {
        SCOPED_TRACE(int(example.second));
        const QString file = path(QStringLiteral("close %1.txt").arg(int(example.second)));
        auto* document = controller.newDocument();
        controller.saveAs(*document, file);
        text(document).setText("first");
        QPointer<Platform::Document> held(document);
        // Clears itself first, so only the write that the first Save answer starts runs the edit;
        // a second Save writes without it.
        text(document).setWhileWriting([&] {
            text(document).setWhileWriting({});
            // The edit lands on the main thread while the first write is under way, so the file
            // gets "first" and the document stays edited.
            EXPECT_TRUE(meanwhileOnMain([&] { text(document).setText("later"); }));
        });
        // The first answer always saves; the second, asked about "later", is the one each case
        // varies.
        std::vector<DocumentController::CloseAnswer> answers{DocumentController::CloseAnswer::save,
                                                             example.second};
        int asked = 0;
        // Past the listed answers this gives cancel, and asked is checked to be two, so a third
        // question would show.
        controller.setClosePrompt([&](Platform::Document&) {
            return asked < int(answers.size()) ? answers[std::size_t(asked++)]
                                               : DocumentController::CloseAnswer::cancel;
        });
        EXPECT_EQ(controller.close(*document), example.closed);
        controller.setClosePrompt({});
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(held.isNull(), example.closed);
        // A second Save writes "later"; discard and cancel leave the first write's "first".
        EXPECT_EQ(readFile(file), example.file);
        if (held) {
            // A cancelled close leaves the late change still unsaved.
            EXPECT_TRUE(held->isEdited());
            controller.discard(*held);
        }
    }
}

// A close that begins while another one's Save answer writes (events go on meanwhile)
// asks its own questions, and the first, asked again about a change made meanwhile,
// still asks with its own.
TEST_F(DocumentControllerTest, ACloseBegunWhileAnotherSavesAsksItsOwnQuestions) {
    using Answer = DocumentController::CloseAnswer;
    const QString firstFile = path(QStringLiteral("first.txt"));
    auto* first = controller.newDocument();
    controller.saveAs(*first, firstFile);
    text(first).setText("first");
    auto* second = controller.newDocument();
    text(second).setText("unsaved");
    QPointer<Platform::Document> firstHeld(first);
    QPointer<Platform::Document> secondHeld(second);
    std::vector<Answer> firstAnswers;
    std::vector<Answer> secondAnswers;
    bool secondClosed = false;
    // Runs once, during the write of first's Save: it edits first and starts the close of second
    // from the main thread.
    text(first).setWhileWriting([&] {
        text(first).setWhileWriting({});
        EXPECT_TRUE(meanwhileOnMain([&] {
            text(first).setText("later");
            // This close passes its own prompt, so second's question must go to it and not to
            // first's prompt, which is still in use.
            secondClosed = controller.close(*second, {[&](Platform::Document&) {
                                                          secondAnswers.push_back(Answer::discard);
                                                          return Answer::discard;
                                                      },
                                                      {}});
        }));
    });
    // The first answer saves and the second, about "later", discards, so the file keeps "first".
    const bool firstClosed = controller.close(*first, {[&](Platform::Document&) {
                                                           const Answer answer = firstAnswers.empty()
                                                                                     ? Answer::save
                                                                                     : Answer::discard;
                                                           firstAnswers.push_back(answer);
                                                           return answer;
                                                       },
                                                       {}});
    EXPECT_TRUE(firstClosed);
    EXPECT_TRUE(secondClosed);
    // first is asked exactly twice and second once, each through its own prompt.
    EXPECT_EQ(firstAnswers, (std::vector<Answer>{Answer::save, Answer::discard}));
    EXPECT_EQ(secondAnswers, std::vector<Answer>{Answer::discard});
    EXPECT_TRUE(firstHeld.isNull());
    EXPECT_TRUE(secondHeld.isNull());
    EXPECT_EQ(readFile(firstFile), "text:first");
}

TEST_F(DocumentControllerTest, SavingAnUntitledDocumentNeedsALocation) {
    auto* document = controller.newDocument();
    try {
        // A new document has no location until saveAs gives it one.
        controller.save(*document);
        FAIL() << "saved without a location";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::noFileLocation);
    }
}

TEST_F(DocumentControllerTest, OneFileIsNeverOpenedTwice) {
    writeFile(path(QStringLiteral("a.txt")), "text:a");
    // The symbolic link, like the "./" spelling below, names the same file as a.txt.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.txt")), path(QStringLiteral("link.txt"))));
    auto* first = controller.openDocument(path(QStringLiteral("a.txt")));
    // Makes another document current, so each open below must bring first back.
    controller.newDocument();
    const QStringList spellings{path(QStringLiteral("a.txt")), folder.path() + QStringLiteral("/./a.txt"),
                                path(QStringLiteral("link.txt"))};
    for (const QString& spelling : spellings) {
        EXPECT_EQ(controller.openDocument(spelling), first) << spelling.toStdString();
        EXPECT_EQ(controller.currentDocument(), first);
    }
    // Only first and the untitled document: no spelling made a second copy.
    EXPECT_EQ(controller.documents().size(), 2u);
}

TEST_F(DocumentControllerTest, ACopiedFileOpensBesideItsOriginal) {
    writeFile(path(QStringLiteral("a.txt")), "text:a");
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("a.txt")), path(QStringLiteral("a copy.txt"))));
    auto* original = controller.openDocument(path(QStringLiteral("a.txt")));
    // The same contents at another path are a different file, so it opens as a document of its
    // own.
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
        // Refused before anything is written, so a.txt keeps its contents.
        controller.saveAs(*other, path(QStringLiteral("a.txt")));
        FAIL() << "replaced an open document's file";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::fileInUse);
    }
    EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), QByteArray("text:a"));
}

TEST_F(DocumentControllerTest, AFileThatCannotBeReadAddsNoDocumentAndStaysUntouched) {
    // "binary" lacks TextDocument's "text:" prefix, so reading it throws; a missing file throws a
    // DocumentError.
    writeFile(path(QStringLiteral("foreign.txt")), "binary");
    EXPECT_THROW(controller.openDocument(path(QStringLiteral("foreign.txt"))), Platform::Error);
    EXPECT_THROW(controller.openDocument(path(QStringLiteral("missing.txt"))), DocumentError);
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_EQ(controller.currentDocument(), nullptr);
    EXPECT_EQ(readFile(path(QStringLiteral("foreign.txt"))), QByteArray("binary"));
    // A failed open is not entered into the recent documents.
    EXPECT_TRUE(controller.recentDocuments().isEmpty());
}

TEST_F(DocumentControllerTest, AFailedWriteKeepsThePreviousFileAndLeavesNothingBehind) {
    auto* document = controller.newDocument();
    text(document).setText("first");
    controller.saveAs(*document, path(QStringLiteral("doc.txt")));
    text(document).setText("second version");
    text(document).setFailsWhileWriting(true);
    // The write throws part way, the previous file stays and the document stays edited.
    EXPECT_THROW(controller.save(*document), Platform::Error);
    EXPECT_EQ(readFile(path(QStringLiteral("doc.txt"))), QByteArray("text:first"));
    EXPECT_TRUE(document->isEdited());
    // The recent documents' settings file is written on a thread of its own.
    defaults.flush();
    // QDir::Hidden so that a leftover hidden temporary file, or a companion of it, would show in
    // the list.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{QStringLiteral("defaults.ini"), QStringLiteral("doc.txt")}));
}

TEST_F(DocumentControllerTest, SavingIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    const QString sub = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(sub));
    auto* document = controller.newDocument();
    text(document).setText("kept");
    controller.saveAs(*document, sub + QStringLiteral("/doc.txt"));
    // Read and enter only: no file can be made in the folder, so the save cannot make its
    // temporary file and throws couldNotWrite.
    ASSERT_TRUE(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    text(document).setText("lost");
    const Testing::PermissionsBind permissionsBind;
    try {
        controller.save(*document);
        FAIL() << "saved into a read-only folder";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::couldNotWrite);
        // The error carries advice to show the user.
        EXPECT_FALSE(error.recoverySuggestion().isEmpty());
    }
    // Write permission is given back so that QTemporaryDir can remove the folder and its file.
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
    // Masking with 0x0fff and clearing 0x0f00 keeps only QFile's group and other flags, 0x00ff, so
    // the check is that the group can still read and others still cannot.
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("doc.txt"))) & 0x0fff & ~0x0f00,
              permissions & 0x0fff & ~0x0f00);
}

TEST_F(DocumentControllerTest, RevertReadsTheFileIntoANewCurrentDocument) {
    writeFile(path(QStringLiteral("a.txt")), "text:stored");
    auto* document = controller.openDocument(path(QStringLiteral("a.txt")));
    text(document).setText("changed");
    Platform::Document* replaced = nullptr;
    // documentReplaced gives the old document first and its replacement second.
    QObject::connect(&controller, &DocumentController::documentReplaced,
                     [&](Platform::Document* previous, Platform::Document*) { replaced = previous; });
    // The edit "changed" is dropped: the new document holds the file's "stored", and the old one
    // is gone from the list.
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
        // asked checks that each close puts its question exactly once.
        controller.setClosePrompt([&](Platform::Document&) {
            ++asked;
            return item.answer;
        });
        EXPECT_EQ(controller.close(*document), item.closed);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(controller.documents().empty(), item.closed);
        EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), item.stored);
        // A cancelled close leaves the document open, so it is discarded and the next case opens
        // a.txt afresh.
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
    // Once a location prompt answers, the same Save answer closes the document and writes there.
    controller.setSaveLocationPrompt([&](Platform::Document&) { return path(QStringLiteral("new.txt")); });
    EXPECT_TRUE(controller.close(*document));
    EXPECT_EQ(readFile(path(QStringLiteral("new.txt"))), QByteArray("text:fresh"));
}

TEST_F(DocumentControllerTest, ClosingTheCurrentDocumentMakesAnotherOneCurrent) {
    auto* first = controller.newDocument();
    auto* second = controller.newDocument();
    EXPECT_EQ(controller.currentDocument(), second);
    EXPECT_TRUE(controller.close(*second));
    // The current document falls back to the one that remains; closing the last leaves none.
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
    // A type whose makeNew throws: the error must reach newDocument's caller unchanged and the
    // controller must stay empty.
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
