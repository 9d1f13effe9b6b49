// A document window whose capture folder lives on a disk that comes and goes, or is
// replaced by another card at the same path (ext4 on loop devices).
#include "app/document/OwedCatchUps.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/tests/HeldComparison.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/concurrency/ThreadPool.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/LoopDrive.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/MessageBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utility>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

// The catch-up's question before it counts a folder not proven the one counted in.
const QString notProven = QStringLiteral("Count what “Capture” holds?");

class CaptureDriveWindowReliability : public ShellTest {
protected:
    void SetUp() override {
        // The mount namespace comes before the application's threads, so they share it.
        m_drives = std::make_unique<Testing::LoopDrives>(m_images.path());
        if (!m_drives->available()) {
            GTEST_SKIP() << m_drives->whyNot().toStdString();
        }
        if (!m_drives->make(QStringLiteral("drive.img")) ||
            !m_drives->mount(QStringLiteral("drive.img"), drive())) {
            GTEST_SKIP() << "loop devices cannot be mounted here";
        }
        ShellTest::SetUp();
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [this](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts << alert.description;
            reasons << alert.failureReason;
        };
        handlers.ask = [this](QWidget*, const TessUI::Dialogs::Question& question) {
            questions << question.text + QLatin1Char('\n') + question.informativeText;
            return onAsk ? onAsk() : std::optional<int>(answer);
        };
        m_dialogs = std::make_unique<TessUI::Dialogs::ScopedDialogOverride>(handlers);
    }

    void TearDown() override {
        if (scene) {
            ShellTest::TearDown();
        }
        m_dialogs.reset();
        m_drives.reset();
    }

    QString drive() const { return m_images.filePath(QStringLiteral("Drive")); }
    QString capture() const { return drive() + QStringLiteral("/Capture"); }

    static QString raw(int index) { return QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')); }
    static void write(const QString& path, const QByteArray& contents = QByteArrayLiteral("raw")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A shoot saved a minute ago with its 20 files counted from the drive, its capture
    // folder named `named` (the folder on the drive, or a link to it).
    QString countedShoot(const QString& named = QString()) {
        const QString path =
            savedShoot(QStringLiteral("Shoot.shotlist"), named.isEmpty() ? capture() : named);
        for (int index = 1; index <= 20; ++index) {
            write(capture() + QLatin1Char('/') + raw(index));
        }
        {
            Tessery::SessionWorker worker(QUrl::fromLocalFile(path), true);
            const std::shared_future<void> taken = worker.updateDatabaseURL(QUrl::fromLocalFile(path));
            EXPECT_TRUE(ShellTesting::waitUntil(
                [&] { return taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
            EXPECT_TRUE(ShellTesting::waitUntil(
                [&] { return counted(worker) == 20 && !worker.monitor().backlog().catchingUp(); }, 30000));
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        return path;
    }

    // The counted shoot (or the document at `path`) opened in the window, once its folder
    // is caught up and watched.
    Tessery::DocumentWindow* openWatched(QString path = QString()) {
        Tessery::DocumentWindow* window = scene->openPath(path.isEmpty() ? countedShoot() : path, nullptr);
        if (window != nullptr) {
            // Asked of the watcher itself: the window hears that its catch-up began only
            // later, and the folder would go while the catch-up still reads it.
            EXPECT_TRUE(ShellTesting::waitUntil([&] {
                const auto watcher = window->worker().monitor().watch().coordinator();
                return watcher && !watcher->catchingUp() && watcher->pendingFiles() == 0;
            }));
        }
        return window;
    }

    // The document at `path` opened and watched, a shot added, saved and closed through the
    // window, so that what it counted is kept with its state; false when a step failed.
    bool openedEditedSavedAndClosed(const QString& path) {
        Tessery::DocumentWindow* window = openWatched(path);
        if (window == nullptr) {
            return false;
        }
        DocumentTesting::finish(window->worker().shotlist().addShot());
        return ShellTesting::waitUntil([&] { return window->document()->isEdited(); }) &&
               scene->save(*window) && scene->closeDocument(*window);
    }

    static std::int64_t counted(Tessery::SessionWorker& worker) {
        return worker.dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"))
                .value_or(-1);
        });
    }
    static std::int64_t files(Tessery::DocumentWindow& window) { return counted(window.worker()); }
    // The counted file's size and rating; -1 when it is not counted.
    static std::int64_t sizeOf(Tessery::DocumentWindow& window, const QString& file) {
        return column(window, QStringLiteral("fileSize"), file);
    }
    static std::int64_t ratingOf(Tessery::DocumentWindow& window, const QString& file) {
        return column(window, QStringLiteral("starRating"), file);
    }
    static std::int64_t column(Tessery::DocumentWindow& window, const QString& name, const QString& file) {
        return window.worker().dbQueue().read([&](Database& db) {
            return db
                .fetchValue<std::int64_t>(
                    QStringLiteral("SELECT %1 FROM captureFile WHERE path = ?").arg(name), {file})
                .value_or(-1);
        });
    }
    static QByteArray ratedFive() {
        return QByteArrayLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                 "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                                 "<xmp:Rating>5</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>");
    }
    void swapInAnotherCard(const QByteArray& frame, int frames,
                           const QString& image = QStringLiteral("other.img"));

    // Plugs the drive in again while the caller holds its catch-up after the comparison:
    // true once the window says it is back, with what is still being counted, as it runs.
    bool pluggedInToldBackWhileCounting(Tessery::DocumentWindow& window) {
        EXPECT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        TessUI::MessageBar* bar = window.messageBar();
        const bool back =
            bar != nullptr && ShellTesting::waitUntil(
                                  [&] {
                                      return bar->isVisible() &&
                                             bar->text() == QStringLiteral("The capture folder is back.");
                                  },
                                  20000);
        EXPECT_TRUE(back) << (bar != nullptr ? bar->text().toStdString() : std::string("no bar"));
        if (!back) {
            return false;
        }
        EXPECT_EQ(bar->detail(), QStringLiteral("What changed in it while it was away is being counted."));
        EXPECT_TRUE(window.worker().monitor().backlog().catchingUp());
        return true;
    }

    // Index Capture Folder from the menu of the window, once it has the focus, its question
    // answered Cancel: the question with its informative text, empty when none came.
    QString indexCancelled(Tessery::DocumentWindow& window) {
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.isActiveWindow(); }));
        const qsizetype before = questions.size();
        indexFromMenu(window, 1);
        return ShellTesting::waitUntil([&] { return questions.size() > before; }, 10000) ? questions.last()
                                                                                         : QString();
    }

    // Whether the window has told `alert` and ended its catch-up, within ten seconds.
    bool toldCaughtUp(Tessery::DocumentWindow& window, const QString& alert) const {
        return ShellTesting::waitUntil(
            [&] { return alerts.contains(alert) && !window.worker().monitor().backlog().catchingUp(); },
            10000);
    }

    // Whether the window has asked the question starting with `text` (as many times as
    // `times`) and ended its catch-up, within ten seconds.
    bool askedCaughtUp(Tessery::DocumentWindow& window, const QString& text, qsizetype times = 1) const {
        return ShellTesting::waitUntil(
            [&] {
                return asked(text) >= times && !window.worker().monitor().backlog().catchingUp() &&
                       !window.worker().window().working();
            },
            10000);
    }
    qsizetype asked(const QString& text) const {
        return std::count_if(questions.begin(), questions.end(),
                             [&](const QString& question) { return question.startsWith(text + u'\n'); });
    }

    // Index Capture Folder from the window's menu bar once the item is enabled; a question
    // it asks is answered `button`.
    void indexFromMenu(Tessery::DocumentWindow& window, int button) {
        QAction* index = window.menuBar()->findChild<QAction*>(QStringLiteral("indexCaptureFolder"));
        ASSERT_NE(index, nullptr);
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return index->isEnabled(); }));
        answer = button;
        index->trigger();
    }

    // The failure reason of the alert told as `description`.
    QString reasonOf(const QString& description) const {
        const qsizetype index = alerts.indexOf(description);
        return index < 0 ? QString() : reasons.at(index);
    }

    // Runs `write`, which writes into the capture folder, and waits until the window's
    // watcher has handled what it wrote: an event of it written, and nothing waiting.
    bool handled(Tessery::DocumentWindow& window, const std::function<void()>& write) {
        const auto written = [&] {
            return static_cast<int>(m_log.messages().filter(QStringLiteral("Event Path: ")).size());
        };
        const int before = written();
        write();
        return ShellTesting::waitUntil([&] {
            const auto watcher = window.worker().monitor().watch().coordinator();
            return written() > before && watcher && watcher->pendingFiles() == 0 && !watcher->catchingUp();
        });
    }

    QTemporaryDir m_images;
    std::unique_ptr<Testing::LoopDrives> m_drives;
    std::unique_ptr<TessUI::Dialogs::ScopedDialogOverride> m_dialogs;
    const Platform::LogCapture m_log{QStringLiteral("Tessery")};
    QStringList alerts;
    QStringList reasons;
    QStringList questions;
    int answer = 1;
    // Answers a question in `answer`'s stead, when set.
    std::function<std::optional<int>()> onAsk;
};

// Opened while its drive is unplugged: the window says the folder is away, and once the
// drive is back it counts what is on it, and what arrives after, and says it is back.
TEST_F(CaptureDriveWindowReliability, aDocumentOpenedWhileItsDriveIsAwayCountsItsFilesOnceItIsBack) {
    const QString path = countedShoot();
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("The capture folder is no longer there.")});
    EXPECT_EQ(files(*window), 20);
    // Index Capture Folder from the menu meanwhile keeps every file, and answers each time
    // it is chosen that it could not count the folder.
    // The menus act on the window that has the focus.
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return window->isActiveWindow(); }));
    const QString notIndexed = QStringLiteral("The capture folder could not be indexed.");
    for (int chosen = 1; chosen <= 2; ++chosen) {
        ASSERT_NO_FATAL_FAILURE(indexFromMenu(*window, 1));
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.count(notIndexed) == chosen; }))
            << alerts.join(u'|').toStdString();
    }
    EXPECT_EQ(alerts, (QStringList{QStringLiteral("The capture folder is no longer there."), notIndexed,
                                   notIndexed}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(files(*window), 20);

    ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
    for (int index = 21; index <= 30; ++index) {
        write(capture() + QLatin1Char('/') + raw(index));
    }
    EXPECT_TRUE(ShellTesting::waitUntil(
        [&] { return files(*window) == 30 && !window->worker().monitor().backlog().catchingUp(); }, 30000))
        << files(*window) << " of 30";
    // Told as the new watch starts, on its way to the window: not before what it counted.
    // Good news needs no answer: it shows in the window, and no alert waits for OK.
    TessUI::MessageBar* bar = window->messageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->text(), QStringLiteral("The capture folder is back."));
    EXPECT_EQ(alerts, (QStringList{QStringLiteral("The capture folder is no longer there."), notIndexed,
                                   notIndexed}));
}

// Frames deleted from the drive while the document was closed stay counted, as the rows
// are the record, and the window says so once, naming Index Capture Folder as the remedy.
TEST_F(CaptureDriveWindowReliability, framesDeletedWhileClosedStayCountedAndTheWindowSaysSo) {
    const QString path = countedShoot();
    ASSERT_TRUE(QFile::remove(capture() + QLatin1Char('/') + raw(19)));
    ASSERT_TRUE(QFile::remove(capture() + QLatin1Char('/') + raw(20)));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    const QString missing = QStringLiteral("2 files counted in the capture folder are no longer there.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        return alerts.contains(missing) && !window->worker().monitor().backlog().catchingUp();
    })) << alerts.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 20);
    // Watched as ever, and told no more than once.
    write(capture() + QLatin1Char('/') + raw(21));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 21; }, 10000)) << files(*window);
    EXPECT_EQ(alerts, QStringList{missing});
}

// Another card mounted where the capture drive was, with frames of the same names: none
// is a counted file, so the document keeps its files, counts nothing of the card, nor a
// frame shot onto it since, and says so; Index Capture Folder from the menu asks before it
// replaces them, and does only when told to.
TEST_F(CaptureDriveWindowReliability, anotherCardAtTheDrivesPathIsCountedOnlyWhenTheUserAsks) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
    const QString elsewhere = m_images.filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), elsewhere));
    for (int index = 1; index <= 3; ++index) {
        write(elsewhere + QStringLiteral("/Capture/") + raw(index), QByteArrayLiteral("another frame"));
    }
    ASSERT_TRUE(Testing::LoopDrives::unmount(elsewhere));
    ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
    const QString holdsNone = QStringLiteral("The capture folder holds none of the 20 files counted in it.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(holdsNone); }, 10000))
        << alerts.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 20);
    EXPECT_FALSE(alerts.contains(QStringLiteral("The capture folder is back.")));
    // Nor is a frame shot onto the card now.
    ASSERT_TRUE(handled(*window, [&] { write(capture() + QLatin1Char('/') + raw(21)); }));
    EXPECT_EQ(files(*window), 20);

    EXPECT_EQ(
        indexCancelled(*window),
        QStringLiteral("Count “Capture” anew?\nIt holds none of the 20 files counted in it. Counting it "
                       "anew removes them from the document and adds the 4 files at “%1” not counted yet.")
            .arg(capture()));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().window().working(); }));
    EXPECT_EQ(files(*window), 20);

    ASSERT_NO_FATAL_FAILURE(indexFromMenu(*window, 0));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 4; }, 10000)) << files(*window);
    EXPECT_EQ(questions.size(), 2);
    // Watched as ever.
    write(capture() + QLatin1Char('/') + raw(22));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 5; }, 10000)) << files(*window);
}

// Another card mounted where the capture drive was, and made ready at `elsewhere` first:
// frames 1 to 3 of the counted names, written with `frame`, and frame 30.
void CaptureDriveWindowReliability::swapInAnotherCard(const QByteArray& frame, int frames,
                                                      const QString& image) {
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(m_drives->make(image));
    const QString elsewhere = m_images.filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(m_drives->mount(image, elsewhere));
    for (int index = 1; index <= frames; ++index) {
        write(elsewhere + QStringLiteral("/Capture/") + raw(index), frame);
    }
    write(elsewhere + QStringLiteral("/Capture/A/A_0001.xmp"), ratedFive());
    write(elsewhere + QStringLiteral("/Capture/") + raw(30), frame);
    ASSERT_TRUE(Testing::LoopDrives::unmount(elsewhere));
    ASSERT_TRUE(m_drives->mount(image, drive()));
}

// Another card at the drive's path when the document is saved and closed, with a frame
// shot onto it: opened again, the card is still not the disk the files were counted on,
// so nothing of it is counted and no counted row takes its files' metadata.
TEST_F(CaptureDriveWindowReliability, anotherCardAtTheDrivesPathIsNotCountedAfterASaveAndAReopen) {
    const QString path = countedShoot();
    Tessery::DocumentWindow* window = openWatched(path);
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(swapInAnotherCard(QByteArrayLiteral("another frame"), 3));
    const QString holdsNone = QStringLiteral("The capture folder holds none of the 20 files counted in it.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(holdsNone); }, 10000))
        << alerts.join(u'|').toStdString();
    // Nor is a frame shot onto it.
    write(capture() + QLatin1Char('/') + raw(21));
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return window->worker().monitor().backlog().pendingLiveEvents() == 0; }));
    EXPECT_EQ(files(*window), 20);
    ASSERT_TRUE(scene->save(*window));
    answer = 0;
    ASSERT_TRUE(scene->closeDocument(*window));

    window = openWatched(path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(sizeOf(*window, raw(1)), 3);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);
    EXPECT_EQ(sizeOf(*window, raw(30)), -1);
}

// The capture folder named through a link, which is pointed, while the document is closed,
// at another folder of the drive holding frames of the counted names and sizes, one of
// them rated, and one more: opened again, the folder the link leads to is not the one the
// files were counted in, and nothing of it is counted or read again.
TEST_F(CaptureDriveWindowReliability, aLinkPointedAtAnotherFolderWhileClosedLeadsToNoFolderCountedIn) {
    const QString link = m_images.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture()));
    ASSERT_TRUE(QFile::link(capture(), link));
    const QString path = countedShoot(link);
    ASSERT_TRUE(openedEditedSavedAndClosed(path));

    const QString elsewhere = drive() + QStringLiteral("/Elsewhere");
    for (int index = 1; index <= 20; ++index) {
        write(elsewhere + QLatin1Char('/') + raw(index));
    }
    write(elsewhere + QStringLiteral("/A/A_0001.xmp"), ratedFive());
    write(elsewhere + QLatin1Char('/') + raw(30));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(elsewhere, link));

    Tessery::DocumentWindow* window = openWatched(path);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(askedCaughtUp(*window, notProven)) << questions.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);
    EXPECT_EQ(sizeOf(*window, raw(30)), -1);
    // Nor, the question answered no, is a frame shot into it, nor a counted frame's rating
    // given there.
    ASSERT_TRUE(handled(*window, [&] {
        write(elsewhere + QLatin1Char('/') + raw(31));
        write(elsewhere + QStringLiteral("/A/A_0002.xmp"), ratedFive());
    }));
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(2)), 0);
}

// Another card at the drive's path whose frames have the counted names and sizes (a camera
// writes uncompressed frames of one size, and no exposure date is kept): the window says
// it is not the folder the files were counted in and reads nothing of it; Index Capture
// Folder from the menu asks before it reads the counted files again from it, saying how
// many, keeps them on Cancel, and reads them only at the user's word.
TEST_F(CaptureDriveWindowReliability, indexAsksBeforeItReadsCountedFilesAgainFromAnotherCard) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(swapInAnotherCard(QByteArrayLiteral("raw"), 20));
    ASSERT_TRUE(askedCaughtUp(*window, notProven)) << questions.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);

    EXPECT_EQ(
        indexCancelled(*window),
        QStringLiteral("Count “Capture” anew?\nIt is on another disk, or is another folder, than the one "
                       "the 20 files counted in it were counted in. Counting it anew replaces what was "
                       "read of the 20 counted files at their paths with what the files there hold and "
                       "adds the file at “%1” not counted yet.")
            .arg(capture()));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().window().working(); }));
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);

    ASSERT_NO_FATAL_FAILURE(indexFromMenu(*window, 0));
    EXPECT_TRUE(
        ShellTesting::waitUntil([&] { return files(*window) == 21 && sizeOf(*window, raw(30)) == 3; }, 10000))
        << files(*window);
    EXPECT_EQ(questions.size(), 3);
}

// Another card at the drive's path whose frames have the counted names and sizes, one of
// them rated, and one more: the catch-up asks before it counts anything of it, saying how
// many files it adds and reads again, its default changing nothing. At the user's word it
// counts the card, which is the folder counted in from then on; at the user's "no" nothing
// of it is counted nor read again, nor a frame shot onto it, and it is asked about again
// only when it comes again.
struct CatchUpAnswer {
    const char* name;
    int button;
    // The folder at the path is a FUSE view (bindfs) of another folder, whose disk gives no
    // identity to trust, rather than another card.
    bool fuse = false;
};

void PrintTo(const CatchUpAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class CatchUpQuestion : public CaptureDriveWindowReliability,
                        public testing::WithParamInterface<CatchUpAnswer> {};

TEST_P(CatchUpQuestion, countsAnotherCardOnlyAtTheUsersWord) {
    const bool counts = GetParam().button == 0;
    const bool fuse = GetParam().fuse;
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    answer = GetParam().button;
    const QString viewed = m_images.filePath(QStringLiteral("Viewed"));
    // The FUSE view of `viewed` mounted where the drive was.
    const auto mountView = [&] {
        return QProcess::execute(QStringLiteral("bindfs"), {viewed, drive()}) == 0 &&
               QFileInfo::exists(capture());
    };
    if (fuse) {
        for (int index = 1; index <= 20; ++index) {
            write(viewed + QStringLiteral("/Capture/") + raw(index));
        }
        write(viewed + QStringLiteral("/Capture/A/A_0001.xmp"), ratedFive());
        write(viewed + QStringLiteral("/Capture/") + raw(30));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        if (!mountView()) {
            GTEST_SKIP() << "bindfs cannot mount here";
        }
    } else {
        ASSERT_NO_FATAL_FAILURE(swapInAnotherCard(QByteArrayLiteral("raw"), 20));
    }
    ASSERT_TRUE(askedCaughtUp(*window, notProven)) << questions.join(u'|').toStdString();
    const QString why =
        fuse ? QStringLiteral("The disk that holds “%1” gives no identity to tell it from another, so it may "
                              "not be the folder the 20 files counted in it were counted in.")
             : QStringLiteral("“%1” is on another disk, or is another folder, than the one the 20 files "
                              "counted in it were counted in.");
    EXPECT_EQ(
        questions.first(),
        notProven + u'\n' + why.arg(capture()) +
            QStringLiteral(" Counting it adds the RAW file in it not counted yet and reads the 20 "
                           "counted files it holds again, replacing what was read of them. Not counting "
                           "it keeps the files counted before as they were counted, and adds nothing of "
                           "it until it is counted."));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == (counts ? 21 : 20); }, 10000))
        << files(*window);
    ASSERT_TRUE(askedCaughtUp(*window, notProven));
    EXPECT_EQ(ratingOf(*window, raw(1)), counts ? 5 : 0);
    EXPECT_EQ(sizeOf(*window, raw(30)), counts ? 3 : -1);
    ASSERT_TRUE(handled(*window, [&] { write(capture() + QLatin1Char('/') + raw(31)); }));
    EXPECT_EQ(files(*window), counts ? 22 : 20);
    EXPECT_EQ(questions.size(), 1);
    if (counts && fuse) {
        // Counted at the user's word, still with no identity to prove it by at its next
        // appearance or index.
        return;
    }
    if (counts) {
        // The folder counted in now: Index Capture Folder asks nothing of it.
        ASSERT_NO_FATAL_FAILURE(indexFromMenu(*window, 1));
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().window().working(); }));
        ASSERT_TRUE(Platform::waitForThreadPool(10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(questions.size(), 1) << questions.join(u'|').toStdString();
        EXPECT_EQ(files(*window), 22);
        return;
    }
    // Asked again when it comes again.
    ASSERT_TRUE(::umount2(QFile::encodeName(drive()).constData(), 0) == 0);
    ASSERT_TRUE(fuse ? mountView() : m_drives->mount(QStringLiteral("other.img"), drive()));
    ASSERT_TRUE(askedCaughtUp(*window, notProven, 2)) << questions.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);
}

INSTANTIATE_TEST_SUITE_P(CaptureDriveWindowReliability, CatchUpQuestion,
                         testing::Values(CatchUpAnswer{"CountIt", 0}, CatchUpAnswer{"DontCountIt", 1},
                                         CatchUpAnswer{"CountAFuseFolder", 0, true},
                                         CatchUpAnswer{"DontCountAFuseFolder", 1, true}),
                         [](const testing::TestParamInfo<CatchUpAnswer>& info) {
                             return std::string(info.param.name);
                         });

// While the catch-up's question about another card is open, that card is swapped for a
// third, which the catch-up asks about in turn and the user declines: the "yes" then given
// to the first card counts nothing of the third, the folder at the path now.
TEST_F(CaptureDriveWindowReliability, anAnswerGivenOnceAnotherCardIsAtThePathCountsNothingOfIt) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    onAsk = [&]() -> std::optional<int> {
        if (questions.size() > 1) {
            return 1;
        }
        const auto asked = window->worker().monitor().watch().coordinator();
        swapInAnotherCard(QByteArrayLiteral("raw"), 20, QStringLiteral("third.img"));
        EXPECT_TRUE(ShellTesting::waitUntil(
            [&] {
                const auto watcher = window->worker().monitor().watch().coordinator();
                return questions.size() == 2 && watcher && watcher != asked && !watcher->catchingUp();
            },
            20000))
            << questions.join(u'|').toStdString();
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(swapInAnotherCard(QByteArrayLiteral("raw"), 20));
    ASSERT_TRUE(askedCaughtUp(*window, notProven, 2)) << questions.join(u'|').toStdString();
    ASSERT_TRUE(Platform::waitForThreadPool(10000));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().monitor().backlog().catchingUp(); }));
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(ratingOf(*window, raw(1)), 0);
    EXPECT_EQ(sizeOf(*window, raw(30)), -1);
    ASSERT_TRUE(handled(*window, [&] { write(capture() + QLatin1Char('/') + raw(31)); }));
    EXPECT_EQ(files(*window), 20);
    EXPECT_EQ(questions.size(), 2);
}

// The drive unplugged while open, and an empty folder made at its path (the capture
// program made its folder again in the bare mount point): Index Capture Folder from the
// menu asks before it removes the 20 files counted, keeps every one on Cancel, and counted
// anew at the user's word tells no return of the folder.
TEST_F(CaptureDriveWindowReliability, anEmptyFolderAtTheDrivesPathIsCountedOnlyWhenTheUserAgrees) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return alerts.contains(QStringLiteral("The capture folder is no longer there.")); }));
    ASSERT_TRUE(QDir().mkpath(capture()));
    TessUI::MessageBar* bar = window->messageBar();
    ASSERT_NE(bar, nullptr);
    // Whatever the index tells has reached the window.
    const auto indexed = [&] {
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().window().working(); }));
        EXPECT_TRUE(Platform::waitForThreadPool(10000));
        QCoreApplication::processEvents();
    };

    EXPECT_EQ(
        indexCancelled(*window),
        QStringLiteral("Count “Capture” anew?\nIt holds none of the 20 files counted in it. Counting it anew "
                       "removes them from the document; “%1” holds no file to add.")
            .arg(capture()));
    indexed();
    EXPECT_EQ(files(*window), 20);
    EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();

    ASSERT_NO_FATAL_FAILURE(indexFromMenu(*window, 0));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 0; }, 10000)) << files(*window);
    indexed();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
    // Whether the monitor told of the empty folder meanwhile is its own story.
    EXPECT_FALSE(alerts.contains(QStringLiteral("The capture folder could not be indexed.")));
}

// The capture drive swapped for another card while the camera goes on shooting onto it.
// The card holds none of the files counted, and so nothing of it is counted: not the
// frames it held, the one written as it came, the one written while it was compared nor
// the one written after; the words say so. The drive back is told back, and nothing of
// the card is told missing from it.
TEST_F(CaptureDriveWindowReliability, aSwappedCardsFramesAreNoneOfThemCountedAndTheWordsSaySo) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
    const QString elsewhere = m_images.filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), elsewhere));
    for (int index = 1; index <= 3; ++index) {
        write(elsewhere + QStringLiteral("/Capture/B/B_%1.IIQ").arg(index),
              QByteArrayLiteral("another frame"));
    }
    ASSERT_TRUE(Testing::LoopDrives::unmount(elsewhere));
    // The card's catch-up waits, its comparison made, while the camera writes.
    MonitoringTesting::HeldComparison held;

    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
    write(capture() + QLatin1Char('/') + raw(21));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return held.compared(); }, 20000));
    const auto card = window->worker().monitor().watch().coordinator();
    ASSERT_NE(card, nullptr);
    write(capture() + QLatin1Char('/') + raw(22));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return card->pendingFiles() > 0 || files(*window) > 20; }));
    held.release();
    const QString holdsNone = QStringLiteral("The capture folder holds none of the 20 files counted in it.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        return alerts.contains(holdsNone) && card->pendingFiles() == 0 && !card->catchingUp();
    })) << alerts.join(u'|').toStdString();
    ASSERT_TRUE(handled(*window, [&] { write(capture() + QLatin1Char('/') + raw(23)); }));
    EXPECT_EQ(files(*window), 20);
    // The three it held and the one written as it came, which the comparison found.
    EXPECT_TRUE(reasonOf(holdsNone).contains(
        QStringLiteral("nothing in it is counted: not the 4 RAW files in it, nor any file that arrives in it "
                       "while it is there.")))
        << reasonOf(holdsNone).toStdString();

    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
    TessUI::MessageBar* bar = window->messageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        const auto watcher = window->worker().monitor().watch().coordinator();
        return watcher && watcher != card && !watcher->catchingUp() && bar->isVisible() &&
               bar->text() == QStringLiteral("The capture folder is back.");
    })) << bar->text().toStdString();
    EXPECT_EQ(files(*window), 20);
    for (const QString& alert : std::as_const(alerts)) {
        EXPECT_FALSE(alert.contains(QStringLiteral("counted in the capture folder"))) << alert.toStdString();
    }
}

// The drive unplugged while open and plugged in again: its disk says it is the folder the
// files were counted in, so the window says it is back as soon as it is watched, with what
// is still being counted, before that count ends; a frame shot meanwhile is counted as it
// comes.
TEST_F(CaptureDriveWindowReliability, theDriveBackIsToldBackAtOnceWithWhatIsStillBeingCounted) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return alerts.contains(QStringLiteral("The capture folder is no longer there.")); }));
    // Its catch-up waits, its comparison made, until the window has told.
    MonitoringTesting::HeldComparison held;

    ASSERT_TRUE(pluggedInToldBackWhileCounting(*window));
    write(capture() + QLatin1Char('/') + raw(21));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 21; }, 10000)) << files(*window);
    EXPECT_TRUE(window->worker().monitor().backlog().catchingUp());
}

// Saved and closed, then opened while its drive is unplugged, with two frames deleted from
// the drive and one shot onto it while the document was closed: once the drive is plugged
// in, its disk says it is the folder the files were counted in, as kept with the document's
// state, so the window says it is back as soon as it is watched, with what is still being
// counted; the count's result follows when it ends.
TEST_F(CaptureDriveWindowReliability, aDriveBackAfterAnOpenWhileAwayIsToldBackAtOnce) {
    const QString path = countedShoot();
    ASSERT_TRUE(openedEditedSavedAndClosed(path));
    ASSERT_TRUE(QFile::remove(capture() + QLatin1Char('/') + raw(19)));
    ASSERT_TRUE(QFile::remove(capture() + QLatin1Char('/') + raw(20)));
    write(capture() + QLatin1Char('/') + raw(21));
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    const QString away = QStringLiteral("The capture folder is no longer there.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(away); }));
    // Its catch-up waits, its comparison made, until the window has told.
    MonitoringTesting::HeldComparison held;

    ASSERT_TRUE(pluggedInToldBackWhileCounting(*window));
    EXPECT_EQ(files(*window), 20);
    // A frame shot meanwhile is counted as it comes.
    write(capture() + QLatin1Char('/') + raw(22));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 21; }, 10000)) << files(*window);

    held.release();
    const QString missing = QStringLiteral("2 files counted in the capture folder are no longer there.");
    ASSERT_TRUE(toldCaughtUp(*window, missing)) << alerts.join(u'|').toStdString();
    EXPECT_EQ(files(*window), 22);
    EXPECT_EQ(alerts, (QStringList{away, missing}));
}

// The drive unplugged while open, and the capture program goes on writing where the
// capture folder was: into a folder it makes in the drive's bare mount point. That is not
// the folder back: the window says it is away, and only away, counts nothing of it, and
// once the drive is mounted over it says where the hidden frame is, and that the folder is
// back.
struct FrameBeneath {
    const char* name;
    // Written at once as the drive goes, with a counted name and size; else a new frame
    // moved into place once the departure is told.
    bool atOnce;
};

void PrintTo(const FrameBeneath& frame, std::ostream* out) {
    *out << frame.name;
}

class FrameBeneathTheMountPoint : public CaptureDriveWindowReliability,
                                  public testing::WithParamInterface<FrameBeneath> {};

TEST_P(FrameBeneathTheMountPoint, isNoReturnAndIsNamedOnceTheDriveIsBack) {
    Tessery::DocumentWindow* window = openWatched();
    ASSERT_NE(window, nullptr);
    const auto looks = std::make_shared<std::atomic<int>>(0);
    Tessery::StorageCoordinator::setFolderLookedHookForTesting([looks] { ++*looks; });
    const struct Unhook {
        ~Unhook() { Tessery::StorageCoordinator::setFolderLookedHookForTesting({}); }
    } unhook;
    const QString away = QStringLiteral("The capture folder is no longer there.");
    ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
    if (GetParam().atOnce) {
        write(capture() + QLatin1Char('/') + raw(1));
    }
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(away); }));
    if (!GetParam().atOnce) {
        const QString staging = m_images.filePath(QStringLiteral("Staging"));
        write(staging + QStringLiteral("/Capture/") + raw(21), QByteArrayLiteral("a stray frame"));
        ASSERT_EQ(::rename(QFile::encodeName(staging + QStringLiteral("/Capture")).constData(),
                           QFile::encodeName(capture()).constData()),
                  0);
    }
    // The path looked at twice since, and what a watch of what it found there told has
    // reached the window.
    const int before = *looks;
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return *looks >= before + 2; }, 20000));
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        const auto watcher = window->worker().monitor().watch().coordinator();
        return !window->worker().window().working() && watcher && !watcher->catchingUp();
    }));
    ASSERT_TRUE(Platform::waitForThreadPool(10000));
    QCoreApplication::processEvents();
    TessUI::MessageBar* bar = window->messageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
    EXPECT_EQ(alerts, QStringList{away});
    EXPECT_EQ(files(*window), 20);

    ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
    const QString hidden =
        QStringLiteral("Files written where the capture folder was are hidden by its disk.");
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(hidden); }, 10000))
        << alerts.join(u'|').toStdString();
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        return bar->isVisible() && bar->text() == QStringLiteral("The capture folder is back.");
    })) << bar->text().toStdString();
    EXPECT_EQ(files(*window), 20);
    write(capture() + QLatin1Char('/') + raw(22));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 21; }, 10000)) << files(*window);
}

INSTANTIATE_TEST_SUITE_P(
    CaptureDriveWindowReliability, FrameBeneathTheMountPoint,
    testing::Values(FrameBeneath{"aFrameOfACountedNameWrittenAtOnce", true},
                    FrameBeneath{"aFolderWithANewFrameMovedInOnceTheDepartureIsTold", false}),
    [](const testing::TestParamInfo<FrameBeneath>& info) { return std::string(info.param.name); });

// Session Settings: another folder chosen, the capture folder chosen back, Close, twice
// over, then the other folder again. No file counted goes, nothing is told, and a frame
// arriving in the folder chosen is counted.
TEST_F(CaptureDriveWindowReliability, aFolderChosenAnewKeepsEveryFileCountedAndCountsWhatArrives) {
    const QString path = countedShoot();
    const QString day2 = m_images.filePath(QStringLiteral("day2"));
    for (int index = 1; index <= 3; ++index) {
        write(day2 + QLatin1Char('/') + raw(index));
    }
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return files(*window) == 20 && !window->worker().monitor().backlog().catchingUp(); }));
    QString chosen;
    TessUI::Dialogs::Handlers handlers;
    handlers.chooseFolder = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
        return std::optional<QString>(chosen);
    };
    const TessUI::Dialogs::ScopedDialogOverride folders(handlers);
    const auto looks = std::make_shared<std::atomic<int>>(0);
    Tessery::StorageCoordinator::setFolderLookedHookForTesting([looks] { ++*looks; });
    const struct Unhook {
        ~Unhook() { Tessery::StorageCoordinator::setFolderLookedHookForTesting({}); }
    } unhook;
    const auto choose = [&](const QString& folder) {
        chosen = folder;
        // The menus act on the window that has the focus, which the closed sheet gave back.
        window->activateWindow();
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return window->isActiveWindow(); }));
        window->menuBar()->findChild<QAction*>(QStringLiteral("sessionSettings"))->trigger();
        QDialog* sheet = nullptr;
        ASSERT_TRUE(ShellTesting::waitUntil([&] {
            sheet = window->sheets()->sheet(QStringLiteral("settings_sheet"));
            return sheet != nullptr;
        }));
        auto* control = sheet->findChild<QWidget*>(QStringLiteral("capture_folder_control"));
        ASSERT_NE(control, nullptr);
        auto* popUp = control->findChild<QComboBox*>(QStringLiteral("path_control_popup"));
        ASSERT_NE(popUp, nullptr);
        popUp->setCurrentIndex(popUp->count() - 1);
        emit popUp->activated(popUp->count() - 1);
        auto* close = sheet->findChild<QAbstractButton*>(QStringLiteral("close_settings_button"));
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] { return window->sheets()->sheet(QStringLiteral("settings_sheet")) == nullptr; }));
        ASSERT_TRUE(ShellTesting::waitUntil([&] {
            const auto watcher = window->worker().monitor().watch().coordinator();
            return watcher &&
                   QDir::cleanPath(watcher->captureFolder().toLocalFile()) == QDir::cleanPath(folder) &&
                   !window->worker().monitor().backlog().catchingUp();
        }));
        // The watchers look at their folders a few times.
        const int before = *looks;
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return *looks >= before + 3; }, 20000));
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(choose(day2));
        ASSERT_NO_FATAL_FAILURE(choose(capture()));
    }
    ASSERT_NO_FATAL_FAILURE(choose(day2));
    EXPECT_EQ(files(*window), 20);
    write(day2 + QLatin1Char('/') + raw(21));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return files(*window) == 21; }, 10000)) << files(*window);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

// What can lie at the state folder's place: a disk that is full or read-only, or a pipe
// at the path of a document's state.
enum class StateFault { full, readOnly, pipe };

void PrintTo(StateFault fault, std::ostream* out) {
    *out << (fault == StateFault::full ? "full" : fault == StateFault::readOnly ? "readOnly" : "pipe");
}

// The state folder on a disk of its own: a save that cannot keep what the capture folder
// is owed says so once, in words of what the next open may not read, and leaves nothing
// part-written where the state is read; whatever lies at the state's path never holds an
// open up, and a rating changed while the document was closed is read at the open.
class OwedStateWindowReliability : public CaptureDriveWindowReliability,
                                   public ::testing::WithParamInterface<StateFault> {
protected:
    void SetUp() override {
        CaptureDriveWindowReliability::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(m_drives->make(QStringLiteral("state.img")));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("state.img"), state()));
        m_stateBefore = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state()));
    }
    void TearDown() override {
        qputenv("XDG_STATE_HOME", m_stateBefore);
        CaptureDriveWindowReliability::TearDown();
    }
    QString state() const { return m_images.filePath(QStringLiteral("State")); }

    QByteArray m_stateBefore;
};

TEST_P(OwedStateWindowReliability, aStateThatCannotBeKeptIsToldOnceAndNeverHoldsAnOpenUp) {
    const QString path = countedShoot();
    Tessery::DocumentWindow* window = openWatched(path);
    ASSERT_NE(window, nullptr);
    const QUuid document = window->worker().uuid();
    const auto edit = [&] {
        DocumentTesting::finish(window->worker().shotlist().addShot());
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return window->document()->isEdited(); }));
    };
    const QString notKept = QStringLiteral("What the capture folder is owed could not be kept.");
    switch (GetParam()) {
    case StateFault::full: {
        // Filled to its last block.
        QFile filler(state() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (const qsizetype size : {1024 * 1024, 4096, 1}) {
            const QByteArray block(size, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        filler.close();
        break;
    }
    case StateFault::readOnly:
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(state()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0);
        break;
    case StateFault::pipe:
        break;
    }
    if (GetParam() != StateFault::pipe) {
        // Saved twice: told once.
        for (int save = 0; save < 2; ++save) {
            edit();
            ASSERT_TRUE(scene->save(*window));
            ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.contains(notKept); }))
                << alerts.join(u'|').toStdString();
        }
        EXPECT_EQ(alerts.count(notKept), 1) << alerts.join(u'|').toStdString();
        // Why in plain words with what to do, never the system's own ("No space left on
        // device"), which the log keeps.
        const QString reason = reasonOf(notKept);
        EXPECT_FALSE(reason.contains(
            QString::fromLocal8Bit(std::strerror(GetParam() == StateFault::full ? ENOSPC : EROFS)),
            Qt::CaseInsensitive))
            << reason.toStdString();
        EXPECT_TRUE(reason.endsWith(QStringLiteral("then save again."))) << reason.toStdString();
        const std::optional<Tessery::OwedCatchUps::DocumentFile> file =
            Tessery::OwedCatchUps::fileAt(document, path);
        ASSERT_TRUE(file);
        EXPECT_FALSE(QFileInfo::exists(Tessery::OwedCatchUps::pathOf(*file)));
        answer = 1;
        ASSERT_TRUE(scene->closeDocument(*window));
        return;
    }
    edit();
    ASSERT_TRUE(scene->save(*window));
    answer = 0;
    ASSERT_TRUE(scene->closeDocument(*window));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
    const std::optional<Tessery::OwedCatchUps::DocumentFile> file =
        Tessery::OwedCatchUps::fileAt(document, path);
    ASSERT_TRUE(file);
    // A pipe wherever this document's state is read.
    for (const QString& at :
         {Tessery::OwedCatchUps::pathOf(*file), Tessery::OwedCatchUps::pathOf(document)}) {
        QFile::remove(at);
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0) << at.toStdString();
    }
    write(capture() + QStringLiteral("/A/A_0001.xmp"), ratedFive());
    window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return ratingOf(*window, raw(1)) == 5; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(StateFolder, OwedStateWindowReliability,
                         ::testing::Values(StateFault::full, StateFault::readOnly, StateFault::pipe),
                         [](const ::testing::TestParamInfo<StateFault>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
