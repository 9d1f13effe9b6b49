// One document, two Tesserys (one started with the runtime folder and one without, so
// that neither finds the other's socket): the second never opens it for changes.
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/documents/DocumentLock.h"
#include "platform/testing/FileLockProbe.h"
#include "platform/testing/TestFiles.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Testing::heldElsewhere;

class OpenElsewhereTest : public ShellTest {
protected:
    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        ShellTest::TearDown();
    }

    // The real application with `document`, with or without a runtime folder.
    void start(const QString& document, bool runtimeFolder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // What it tells its user is logged too, where the test reads it.
        environment.insert(QStringLiteral("TESSERY_LOG"), QStringLiteral("notice"));
        if (!runtimeFolder) {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        // Its socket then lives in the temporary folder: this test's own, so that no
        // other Tessery on the machine takes the document from it.
        const QString temporary = folder.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(temporary));
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral(TESSERY_EXECUTABLE), {document});
        ASSERT_TRUE(other.waitForStarted());
    }

    QString lockOf(const QString& document) const {
        return Platform::DocumentLock::lockFilePath(controller->documentType().lockFolder, document);
    }

    QProcess other;
};

// Another Tessery, started without the runtime folder, has the document open: this one
// asks instead of opening it. Cancel opens nothing; read-only opens a window that says
// so, and its Save (the window's Ctrl+S) says at once that the file is open read-only,
// offers Save As under another name and never writes the file.
TEST_F(OpenElsewhereTest, ADocumentAnotherTesseryHasOpenOpensOnlyReadOnlyAndIsNeverSavedOver) {
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 1);
    const QByteArray saved = Testing::readFile(path);
    start(path, false);
    ASSERT_TRUE(waitUntil([&] { return heldElsewhere(lockOf(path)); }, 30000))
        << other.readAllStandardError().toStdString();

    QStringList questions;
    int answer = 1;
    int saveDialogs = 0;
    TessUI::Dialogs::Handlers handlers;
    handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
        questions << question.text;
        return std::optional<int>(answer);
    };
    QString suggested;
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        ++saveDialogs;
        suggested = request.suggestedName;
        return std::optional<TessUI::Dialogs::FileChoice>();
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    const QString told = QStringLiteral("“Shoot.shotlist” is open in another Tessery window.");

    EXPECT_EQ(scene->openPath(path, nullptr), nullptr);
    EXPECT_EQ(questions, QStringList{told});
    EXPECT_TRUE(controller->documents().empty());

    answer = 0;
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(questions, (QStringList{told, told}));
    ASSERT_TRUE(window->document()->isReadOnly());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Shoot (Read-Only)")))
        << window->windowTitle().toStdString();
    DocumentTesting::finish(window->worker().shotlist().addShot());
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));

    // Save says at once that the file is held, and offers another name.
    window->show();
    QApplication::setActiveWindow(window);
    const QString readOnly = QStringLiteral("“Shoot.shotlist” is open read-only.");
    answer = 1;
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, (QStringList{told, told, readOnly}));
    EXPECT_EQ(saveDialogs, 0);
    answer = 0;
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(questions, (QStringList{told, told, readOnly, readOnly}));
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(suggested, QStringLiteral("Shoot (Copy).shotlist"));
    EXPECT_TRUE(window->document()->isEdited());

    // Save in the close's question does what Save does.
    questions.clear();
    suggested.clear();
    answer = 0;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Do you want to save the changes")))
        << questions[0].toStdString();
    EXPECT_EQ(questions[1], readOnly);
    EXPECT_EQ(suggested, QStringLiteral("Shoot (Copy).shotlist"));
    EXPECT_TRUE(window->document()->isEdited());
    EXPECT_EQ(Testing::readFile(path), saved);
    EXPECT_EQ(other.state(), QProcess::Running);
}

// This Tessery has the document open; another, started with the runtime folder but
// unable to hand it over (this one does not listen), tells its user instead of
// opening the document: it makes no working copy of it.
TEST_F(OpenElsewhereTest, ASecondTesseryAsksInsteadOfOpeningTheDocument) {
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 1);
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    const QString copies = Tessery::WorkingCopy::folder();
    // Every file there but this window's copy with its lock and journals.
    const QString ours =
        QFileInfo(DocumentTesting::shotlist(window->document()).worker()->dbQueue().path()).fileName();
    const auto others = [&] {
        QStringList names = QDir(copies).entryList(QDir::Files);
        names.removeIf([&](const QString& name) { return name.startsWith(ours); });
        return names;
    };
    const QStringList before = others();

    start(path, true);
    QByteArray said;
    EXPECT_TRUE(waitUntil(
        [&] {
            said += other.readAllStandardError();
            return said.contains("is open in another process");
        },
        30000))
        << said.toStdString();
    EXPECT_EQ(other.state(), QProcess::Running);
    // Copies of closed documents may go meanwhile; none comes.
    for (const QString& name : others()) {
        EXPECT_TRUE(before.contains(name)) << name.toStdString();
    }
}

} // namespace
