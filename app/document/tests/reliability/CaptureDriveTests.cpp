// The disk that holds the capture folder disconnected and connected again during a shoot.
#include "app/document/tests/MonitoringFixtures.h"
#include "app/document/worker/DocumentIndexing.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

namespace {

using MonitoringTesting::LiveFolder;
using MonitoringTesting::ratingSidecar;
using Platform::Sql::Database;
using Tessery::SessionWorker;

// An ext4 file system on a loop device, mounted in a mount namespace of this test's own
// (made before the worker starts its threads, so they share it).
class CaptureDriveReliability : public ::testing::Test {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no private mount namespace here (it needs CAP_SYS_ADMIN)";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"),
                                           {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
                .isEmpty()) {
            GTEST_SKIP() << "mkfs.ext4 is not installed";
        }
        QFile image(this->image());
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.resize(16 * 1024 * 1024));
        image.close();
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), this->image()})) {
            GTEST_SKIP() << "mkfs.ext4 failed";
        }
        ASSERT_TRUE(QDir().mkpath(drive()));
        ASSERT_TRUE(QDir().mkpath(laptop()));
        if (!mountAt(drive())) {
            GTEST_SKIP() << "loop devices cannot be mounted here";
        }
    }

    void TearDown() override {
        for (const QString& folder : {drive(), laptop()}) {
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        }
    }

    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    bool mountAt(const QString& folder) const {
        return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image(), folder});
    }

    // As the disk's cable pulled once its writes are done: gone for every reader.
    static bool unmount(const QString& folder) {
        const QByteArray path = QFile::encodeName(folder);
        // A walk that lists a folder of it at this moment holds it for an instant.
        return LiveFolder::eventually([&] { return ::umount(path.constData()) == 0 || errno != EBUSY; }) &&
               !QFileInfo::exists(folder + QStringLiteral("/lost+found"));
    }

    static void write(const QString& path, const QByteArray& contents = QByteArrayLiteral("raw")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    static QString raw(int index) { return QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')); }

    QString image() const { return m_folder.filePath(QStringLiteral("drive.img")); }
    QString drive() const { return m_folder.filePath(QStringLiteral("Drive")); }
    QString laptop() const { return m_folder.filePath(QStringLiteral("Laptop")); }
    QString capture() const { return drive() + QStringLiteral("/Session/Capture/"); }

    QTemporaryDir m_folder;
};

std::int64_t count(SessionWorker& worker, const QString& sql) {
    return worker.dbQueue().read([&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
}

std::optional<Keelstone::CaptureFile> stored(SessionWorker& worker, const QString& path) {
    return worker.dbQueue().read([&](Database& db) {
        return Keelstone::CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
    });
}

// The capture drive unplugged and plugged in again at the same path, with files added
// and a rating changed on another machine meanwhile: the window is told when it goes,
// and once it is back it is watched anew and caught up, so that every file is counted.
TEST_F(CaptureDriveReliability, ADriveUnpluggedAndPluggedInAgainIsWatchedAndCaughtUp) {
    ASSERT_TRUE(QDir().mkpath(capture() + QStringLiteral("A")));
    SessionWorker worker(true);
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture()), std::nullopt, worker.dbQueue());
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
        Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
    });
    worker.monitor().shotLocations().build();
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    const auto counted = [&](int files) {
        return count(worker, QStringLiteral(
                                 "SELECT count(*) FROM captureFile WHERE shotlistID IS NOT NULL")) == files &&
               !worker.monitor().backlog().catchingUp();
    };
    for (int index = 1; index <= 20; ++index) {
        write(capture() + raw(index));
    }
    ASSERT_TRUE(LiveFolder::eventually([&] { return counted(20); }));

    ASSERT_TRUE(unmount(drive()));
    ASSERT_TRUE(LiveFolder::eventually([&] { return !warnings.isEmpty(); }));
    EXPECT_EQ(warnings.first().at(0).toString(), QStringLiteral("The capture folder is no longer there."));
    EXPECT_FALSE(worker.monitor().watch().coordinator()->isRunning());

    // Meanwhile, on another machine: files added and a rating changed.
    ASSERT_TRUE(mountAt(laptop()));
    const QString elsewhere = laptop() + QStringLiteral("/Session/Capture/");
    for (int index = 21; index <= 50; ++index) {
        write(elsewhere + raw(index));
    }
    write(elsewhere + QStringLiteral("A/A_0001.xmp"), ratingSidecar(4));
    ASSERT_TRUE(unmount(laptop()));

    ASSERT_TRUE(mountAt(drive()));
    ASSERT_TRUE(LiveFolder::eventually([&] {
        const auto watcher = worker.monitor().watch().coordinator();
        return watcher && watcher->isRunning();
    }));
    for (int index = 51; index <= 90; ++index) {
        write(capture() + raw(index));
    }
    const bool all = LiveFolder::eventually([&] { return counted(90); });
    EXPECT_TRUE(all) << count(worker, QStringLiteral("SELECT count(*) FROM captureFile")) << " of 90 counted";
    const auto rated = stored(worker, raw(1));
    ASSERT_TRUE(rated);
    EXPECT_EQ(rated->starRating, 4);
    EXPECT_EQ(count(worker, QStringLiteral("SELECT count(*) FROM outputFile")), 90);
    EXPECT_EQ(warnings.size(), 1);
}

// The drive unplugged just as Index Capture Folder ends, once it has counted the folder:
// the departure is news after the count and stands; the index calls nothing back, and
// only the drive plugged in again is a return.
TEST_F(CaptureDriveReliability, ADriveUnpluggedAsTheIndexEndsStaysToldAway) {
    ASSERT_TRUE(QDir().mkpath(capture() + QStringLiteral("A")));
    SessionWorker worker(true);
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture()), std::nullopt, worker.dbQueue());
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
    });
    worker.monitor().shotLocations().build();
    for (int index = 1; index <= 20; ++index) {
        write(capture() + raw(index));
    }
    ASSERT_TRUE(LiveFolder::eventually([&] {
        return count(worker, QStringLiteral("SELECT count(*) FROM captureFile")) == 20 &&
               !worker.monitor().backlog().catchingUp();
    }));
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    QSignalSpy resolved(&worker, &SessionWorker::operationWarningResolved);
    QSignalSpy withdrawn(&worker, &SessionWorker::operationWarningWithdrawn);
    const QString away = QStringLiteral("The capture folder is no longer there.");
    const auto saidOf = [&](const QSignalSpy& spy) {
        return std::any_of(spy.begin(), spy.end(),
                           [&](const QList<QVariant>& signal) { return signal.at(0).toString() == away; });
    };

    // The index has counted the folder and not yet told what it did when the drive goes.
    std::atomic<bool> indexed{false};
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    Tessery::DocumentIndexing::setIndexedHookForTesting([&indexed, released] {
        indexed = true;
        released.wait();
    });
    const struct Unhook {
        ~Unhook() { Tessery::DocumentIndexing::setIndexedHookForTesting({}); }
    } unhook;
    const std::shared_future<void> index = worker.indexing().indexCaptureFolder();
    ASSERT_TRUE(LiveFolder::eventually([&] { return indexed.load(); }));
    ASSERT_TRUE(unmount(drive()));
    ASSERT_TRUE(LiveFolder::eventually([&] { return saidOf(warnings); }));
    release.set_value();
    ASSERT_TRUE(LiveFolder::eventually(
        [&] { return index.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // What the index told on its way to the main thread has arrived.
    bool arrived = false;
    QMetaObject::invokeMethod(
        &worker, [&arrived] { arrived = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(LiveFolder::eventually([&] { return arrived; }));
    EXPECT_FALSE(saidOf(resolved));
    EXPECT_FALSE(saidOf(withdrawn));
    EXPECT_EQ(count(worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);

    ASSERT_TRUE(mountAt(drive()));
    ASSERT_TRUE(LiveFolder::eventually([&] { return saidOf(resolved); }));
    EXPECT_EQ(resolved.first().at(1).toString(), QStringLiteral("The capture folder is back."));
    EXPECT_EQ(warnings.size(), 1);
}

} // namespace
