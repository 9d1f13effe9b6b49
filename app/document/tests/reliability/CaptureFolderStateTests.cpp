// What a document does with the files it counted when its capture folder is there, away,
// on another disk, or another folder: one table of the folder's states against what the
// document held, on real disks (ext4 on loop devices).
#include "app/document/SessionWorker.h"
#include "app/document/tests/MonitoringFixtures.h"
#include "app/live/StorageCoordinator.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/BindingPermissions.h"
#include "platform/testing/LoopDrive.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace {

using MonitoringTesting::LiveFolder;
using MonitoringTesting::ratingSidecar;
using Platform::Sql::Database;
using Tessery::SessionWorker;

enum class State {
    there,               // at its path while the document was closed
    awayAtOpen,          // its disk unplugged when the document opens, plugged in later
    awayAtOpenUnnoted,   // the same, in a document that counted its files before it kept their disk
    awayDuringStream,    // unplugged while open, plugged in again
    anotherDisk,         // unplugged while open, another disk mounted at its path
    strayFileInMount,    // unplugged while open, a file written into the bare mount point
    recreatedInMount,    // unplugged while open, the folder made again in the bare mount point
    chosenBefore,        // another folder chosen, the capture folder chosen back, the other again
    unreadableThenOpened // a shot folder at 0644 when opened, readable at the next open
};

struct Case {
    const char* name;
    State state;
    // The capture folder is the disk's mount point itself, not a folder on it.
    bool atMountPoint;
    // What the document holds after: how many files, whether the files added while it
    // did not watch are counted and the removed ones gone, whether a rating written
    // meanwhile was read again.
    int rows;
    bool addedAndRemoved;
    bool ratingReadAgain;
    // What the user is told, and what is closed as no longer holding.
    QStringList told;
    QStringList resolved;
};

void PrintTo(const Case& testCase, std::ostream* out) {
    *out << testCase.name;
}

const QString away = QStringLiteral("The capture folder is no longer there.");
const QString otherDisk = QStringLiteral("Another disk is where the capture folder was.");

class CaptureFolderStateReliability : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_drives = std::make_unique<Testing::LoopDrives>(m_folder.path());
        if (!m_drives->available()) {
            GTEST_SKIP() << m_drives->whyNot().toStdString();
        }
        if (!m_drives->make(QStringLiteral("drive.img")) ||
            !m_drives->mount(QStringLiteral("drive.img"), drive())) {
            GTEST_SKIP() << "loop devices cannot be mounted here";
        }
    }

    QString drive() const { return m_folder.filePath(QStringLiteral("Drive")); }
    QString laptop() const { return m_folder.filePath(QStringLiteral("Laptop")); }
    QString document() const { return m_folder.filePath(QStringLiteral("Shoot.shotlist")); }
    // The capture folder under the mount point `root`.
    QString capture(const QString& root) const {
        return GetParam().atMountPoint ? root + QLatin1Char('/') : root + QStringLiteral("/Session/Capture/");
    }

    static QString raw(int index) { return QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')); }

    static void write(const QString& path, const QByteArray& contents = QByteArrayLiteral("raw")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    static void setModified(const QString& path, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // A saved document that counted 20 files of shot "A" on the drive, saved a minute ago.
    void saveShoot() {
        {
            Platform::Sql::DatabaseQueue queue(document(), Keelstone::SessionRepository::configuration());
            Keelstone::SessionRepository(queue).prepare();
            queue.write([](Database& db) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
            });
        }
        ASSERT_TRUE(QDir().mkpath(capture(drive()) + QStringLiteral("A")));
        {
            const std::unique_ptr<SessionWorker> worker = open();
            Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                                   QUrl::fromLocalFile(capture(drive())),
                                                   QUrl::fromLocalFile(m_folder.path()), worker->dbQueue());
            worker->buildShotLocationCache();
            for (int index = 1; index <= 20; ++index) {
                write(capture(drive()) + raw(index));
            }
            ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20); }));
        }
        const QDateTime saved = QDateTime::currentDateTime().addSecs(-60);
        setModified(document(), saved);
        for (int index = 1; index <= 20; ++index) {
            setModified(capture(drive()) + raw(index), saved.addSecs(-60));
        }
    }

    // As a document from before the disk its files were counted on was kept with it.
    void forgetTheDisk() {
        const QDateTime saved = QFileInfo(document()).lastModified();
        {
            Platform::Sql::DatabaseQueue queue(document(), Keelstone::SessionRepository::configuration());
            queue.write([](Database& db) { db.execute(QStringLiteral("DELETE FROM countedFolder")); });
        }
        setModified(document(), saved);
    }

    std::unique_ptr<SessionWorker> open() {
        auto worker = std::make_unique<SessionWorker>(QUrl::fromLocalFile(document()), true);
        taken(worker->updateDatabaseURL(QUrl::fromLocalFile(document())));
        return worker;
    }

    // The rebuild the window's location starts ends on the main thread, which waits here.
    static void taken(const std::shared_future<void>& rebuild) {
        EXPECT_TRUE(LiveFolder::eventually(
            [&] { return rebuild.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    }

    // While the document does not watch: 5 files added, 2 removed, a rating written.
    void changeWhileUnwatched(const QString& folder) {
        for (int index = 21; index <= 25; ++index) {
            write(folder + raw(index));
        }
        QFile::remove(folder + raw(19));
        QFile::remove(folder + raw(20));
        write(folder + QStringLiteral("A/A_0001.xmp"), ratingSidecar(4));
    }

    // The drive elsewhere (another computer) while the document does not see it.
    void changeElsewhere() {
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), laptop()));
        changeWhileUnwatched(capture(laptop()));
        ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
    }

    static std::int64_t count(SessionWorker& worker, const QString& sql) {
        return worker.dbQueue().read(
            [&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
    }
    static bool settled(SessionWorker& worker, int files) {
        return count(worker, QStringLiteral("SELECT count(*) FROM captureFile")) == files &&
               !worker.catchingUp();
    }
    static std::optional<Keelstone::CaptureFile> stored(SessionWorker& worker, const QString& path) {
        return worker.dbQueue().read([&](Database& db) {
            return Keelstone::CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
        });
    }
    // Lets the watchers look at the folder a few times.
    static void linger() {
        QElapsedTimer timer;
        timer.start();
        LiveFolder::eventually([&] { return timer.elapsed() > 2500; });
    }

    void chooseFolder(SessionWorker& worker, const QString& folder) {
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(folder),
                                               QUrl::fromLocalFile(m_folder.path()), worker.dbQueue());
        worker.buildShotLocationCache();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Testing::LoopDrives> m_drives;
};

TEST_P(CaptureFolderStateReliability, keepsWhatItCountedAndCatchesUpOnlyWithTheFolderItCountedFrom) {
    const Case& expected = GetParam();
    saveShoot();
    std::unique_ptr<SessionWorker> worker;
    std::unique_ptr<QSignalSpy> told;
    std::unique_ptr<QSignalSpy> resolved;
    const auto openWatched = [&] {
        worker = std::make_unique<SessionWorker>(QUrl::fromLocalFile(document()), true);
        told = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::operationWarning);
        resolved = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::operationWarningResolved);
        taken(worker->updateDatabaseURL(QUrl::fromLocalFile(document())));
    };
    const auto watching = [&] {
        const auto watcher = worker->captureFolderCoordinator();
        return watcher && watcher->isRunning();
    };
    std::optional<Testing::BindingPermissions> permissions;

    switch (expected.state) {
    case State::there:
        changeWhileUnwatched(capture(drive()));
        openWatched();
        break;
    case State::awayAtOpenUnnoted:
    case State::awayAtOpen:
        if (expected.state == State::awayAtOpenUnnoted) {
            forgetTheDisk();
        }
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        changeElsewhere();
        openWatched();
        linger();
        EXPECT_EQ(count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually(watching));
        // Watched again: a file arriving now is counted too.
        write(capture(drive()) + raw(26));
        break;
    case State::awayDuringStream:
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return !told->isEmpty(); }));
        changeElsewhere();
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually(watching));
        write(capture(drive()) + raw(26));
        break;
    case State::anotherDisk:
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
        for (int index = 1; index <= 3; ++index) {
            write(capture(drive()) + raw(index));
        }
        write(capture(drive()) + raw(26));
        linger();
        break;
    case State::strayFileInMount:
    case State::recreatedInMount:
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return !told->isEmpty(); }));
        write(capture(drive()) + raw(26));
        linger();
        break;
    case State::chosenBefore: {
        const QString day2 = m_folder.filePath(QStringLiteral("day2/"));
        for (int index = 1; index <= 3; ++index) {
            write(day2 + raw(index));
        }
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        for (int round = 0; round < 2; ++round) {
            chooseFolder(*worker, day2);
            linger();
            chooseFolder(*worker, capture(drive()));
            ASSERT_TRUE(LiveFolder::eventually([&] { return !worker->catchingUp(); }));
        }
        chooseFolder(*worker, day2);
        linger();
        break;
    }
    case State::unreadableThenOpened: {
        permissions.emplace();
        if (!permissions->active()) {
            GTEST_SKIP() << "permissions cannot bind here";
        }
        changeWhileUnwatched(capture(drive()));
        const QByteArray shotFolder = QFile::encodeName(capture(drive()) + QStringLiteral("A"));
        ASSERT_EQ(::chmod(shotFolder.constData(), 0644), 0);
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return !told->isEmpty() && !worker->catchingUp(); }));
        EXPECT_EQ(count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);
        worker.reset();
        ASSERT_EQ(::chmod(shotFolder.constData(), 0755), 0);
        openWatched();
        break;
    }
    }

    ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, expected.rows); }))
        << count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")) << " files, not "
        << expected.rows;
    EXPECT_EQ(stored(*worker, raw(21)).has_value(), expected.addedAndRemoved);
    EXPECT_EQ(stored(*worker, raw(20)).has_value(), !expected.addedAndRemoved);
    const auto rated = stored(*worker, raw(1));
    ASSERT_TRUE(rated);
    EXPECT_EQ(rated->starRating == 4, expected.ratingReadAgain);
    QStringList toldMessages;
    for (const QList<QVariant>& warning : *told) {
        toldMessages << warning.at(0).toString();
    }
    EXPECT_EQ(toldMessages, expected.told);
    QStringList resolvedMessages;
    for (const QList<QVariant>& resolution : *resolved) {
        resolvedMessages << resolution.at(0).toString();
    }
    EXPECT_EQ(resolvedMessages, expected.resolved);
    worker.reset();
}

INSTANTIATE_TEST_SUITE_P(
    FolderStates, CaptureFolderStateReliability,
    ::testing::Values(
        Case{"There", State::there, false, 23, true, true, {}, {}},
        Case{"AwayAtOpen", State::awayAtOpen, false, 24, true, true, {away}, {away}},
        Case{"AwayAtOpenMountPoint", State::awayAtOpen, true, 24, true, true, {away}, {away}},
        Case{"AwayAtOpenCountedBeforeItsDiskWasKept",
             State::awayAtOpenUnnoted,
             false,
             24,
             true,
             true,
             {away},
             {away}},
        Case{"AwayDuringStream", State::awayDuringStream, false, 24, true, true, {away}, {away}},
        Case{"AnotherDiskAtItsPath", State::anotherDisk, false, 20, false, false, {away, otherDisk}, {}},
        Case{"AnotherDiskAtItsMountPoint", State::anotherDisk, true, 20, false, false, {away, otherDisk}, {}},
        Case{"StrayFileInTheBareMountPoint", State::strayFileInMount, true, 20, false, false, {away}, {}},
        Case{"FolderMadeAgainInTheBareMountPoint",
             State::recreatedInMount,
             false,
             20,
             false,
             false,
             {away},
             {}},
        Case{"FolderChosenBefore", State::chosenBefore, false, 20, false, false, {}, {}},
        Case{"UnreadableShotFolderMadeReadable", State::unreadableThenOpened, false, 23, true, true, {}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
