// Under a window manager (scripts/under-window-manager), with the mouse moved and clicked
// on the X server as the user does: an open that waits for another program to let go of
// the file shows its sheet, and Cancel on it ends the open at once, leaving no window, no
// alert and nothing behind on disk.
#include "app/data/AppDefaults.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/shell/tests/ShellFixture.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <signal.h>
#include <unistd.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

bool clickOnScreen(const QPoint& point) {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                              QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                              QStringLiteral("1")}) == 0;
}

QStringList copies() {
    return QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files | QDir::Hidden);
}

TEST_F(ShellTest, CancelOnTheSheetOfAnOpenWaitingForAnotherProgramEndsTheOpenLeavingNothing) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    const QString path = savedDocument(QStringLiteral("Busy.shotlist"), 2);
    // The other program commits a change, then keeps the file for its next one.
    QProcess writer;
    writer.setChildProcessModifier([] { ::setpgid(0, 0); });
    writer.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("(echo 'BEGIN EXCLUSIVE; UPDATE shotlist SET nickname = NULL; COMMIT; BEGIN "
                        "EXCLUSIVE; UPDATE shotlist SET nickname = NULL;'; exec sleep 600) | sqlite3 "
                        "-batch \"$0\" > \"$0.out\" 2>&1"),
         path});
    ASSERT_TRUE(writer.waitForStarted());
    const struct StopWriter {
        QProcess& writer;
        ~StopWriter() {
            ::kill(-pid_t(writer.processId()), SIGKILL);
            writer.waitForFinished();
        }
    } stopWriter{writer};
    const QByteArray saved = DocumentTesting::readFile(path);
    ASSERT_TRUE(waitUntil(
        [&] {
            return DocumentTesting::readFile(path) != saved &&
                   QFile::exists(path + QStringLiteral("-journal"));
        },
        30000))
        << "the other program never began its next change";
    const QByteArray before = DocumentTesting::readFile(path);

    TessUI::applyAppearance(*qApp);
    Tessery::DocumentWindow& window = newWindow();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));
    const QStringList copiesBefore = copies();
    std::vector<TessUI::Dialogs::Alert> shown;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(openingAnswers(path, shown));
    // The open runs the main thread's loop until it ends: the sheet is looked for there,
    // and clicked once the window manager has given it the focus.
    bool clicked = false;
    QTimer lookForTheSheet;
    lookForTheSheet.setInterval(10);
    QObject::connect(&lookForTheSheet, &QTimer::timeout, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (sheet == nullptr || sheet->objectName() != QStringLiteral("opening_sheet") ||
            !sheet->isActiveWindow()) {
            return;
        }
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("opening_cancel"));
        ASSERT_NE(cancel, nullptr);
        lookForTheSheet.stop();
        // For review: the sheet over its window, as the user sees it.
        const QString screenshots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(screenshots);
        sheet->screen()->grabWindow(0).save(
            screenshots + QStringLiteral("/opening-sheet@%1x.png").arg(qApp->devicePixelRatio()));
        clicked = clickOnScreen(cancel->mapToGlobal(cancel->rect().center()));
    });
    lookForTheSheet.start();
    auto* open = window.menuBar()->findChild<QAction*>(QStringLiteral("file_open"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    lookForTheSheet.stop();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? std::string() : shown.front().failureReason.toStdString());
    EXPECT_EQ(scene->windows().size(), 1U);
    EXPECT_EQ(controller->documents().size(), 1U);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ShellTesting::logged(QStringLiteral("DocumentScene"), QStringLiteral("The open of")));
    EXPECT_EQ(DocumentTesting::readFile(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    EXPECT_EQ(copies(), copiesBefore) << copies().join(u' ').toStdString();
    EXPECT_EQ(writer.state(), QProcess::Running);
}

} // namespace
