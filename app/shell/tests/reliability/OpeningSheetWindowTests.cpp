// The sheet of an open that takes a while shows how far the open has come: its bar moves
// as the file's pages are copied and the copy is checked, not only that it is busy.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/FaultInjectingVfs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

using ShellTesting::ShellTest;

// Windows whose documents' connections go through a disk whose reads a test watches.
class OpeningSheetTest : public ShellTest {
protected:
    // Declared before the application's documents go, so it outlives their connections.
    Testing::FaultInjectingVfs disk;
};

// A document of 400 shots, each with a nickname of 64 KiB, opened while its pages are
// copied one part at a time: the copy waits, a quarter of the way through the file,
// until the sheet has shown its bar; the bar shows a part of the open done and the rest
// to come, and the open then ends with the document's window.
TEST_F(OpeningSheetTest, TheSheetOfALongOpenShowsHowFarItHasCome) {
    defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    const QString path = savedDocument(QStringLiteral("Long.shotlist"), 2);
    DocumentTesting::sqliteCli(
        path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                             "INSERT INTO shotlist (name, nickname) SELECT 'Long ' || i, i || "
                             "hex(zeroblob(32768)) FROM n"));
    const qint64 pages = QFileInfo(path).size() / 4096;
    useEnvironment({.vfs = QString::fromUtf8(Testing::FaultInjectingVfs::name)});
    std::atomic<int> reads = 0;
    std::atomic<bool> barShown = false;
    disk.beforeEachRead(path, [&](std::int64_t) {
        if (++reads == pages / 4) {
            const QDeadlineTimer deadline(30000);
            while (!barShown && !deadline.hasExpired()) {
                QThread::yieldCurrentThread();
            }
        }
    });
    int shownValue = -1;
    int shownMaximum = 0;
    QTimer lookAtTheSheet;
    lookAtTheSheet.setInterval(10);
    QObject::connect(&lookAtTheSheet, &QTimer::timeout, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (sheet == nullptr || sheet->objectName() != QStringLiteral("opening_sheet")) {
            return;
        }
        const auto* bar = sheet->findChild<QProgressBar*>(QStringLiteral("opening_bar"));
        if (bar != nullptr && bar->maximum() > 0 && bar->value() > 0) {
            shownValue = bar->value();
            shownMaximum = bar->maximum();
            barShown = true;
            lookAtTheSheet.stop();
        }
    });
    lookAtTheSheet.start();
    Tessery::DocumentWindow& asking = newWindow();
    Tessery::DocumentWindow* opened = scene->openPath(path, &asking);
    lookAtTheSheet.stop();
    disk.beforeEachRead(path, {});

    EXPECT_TRUE(barShown);
    EXPECT_GT(shownValue, 0);
    EXPECT_LT(shownValue, shownMaximum);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(ShellTest::shownOverview(*opened, 402), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
