// What a document does with the files it counted when its capture folder is there, away,
// another disk or card, a copy, or another folder: one table of the drive's events against
// what the document held, on real disks (ext4 on loop devices). Whatever happens, no row
// goes without a removal seen while watching (or an index the user chose), every file
// that arrived is counted once the folder holding the counted files is there, and what
// the user reads is true.
#include "app/document/tests/MonitoringFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/LogCapture.h"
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
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace {

using MonitoringTesting::HeldComparison;
using MonitoringTesting::LiveFolder;
using MonitoringTesting::ratingSidecar;
using Platform::Sql::Database;
using Tessery::SessionWorker;

enum class State {
    there,                // at its path while the document was closed
    awayAtOpen,           // its disk unplugged when the document opens, plugged in later
    awayDuringStream,     // unplugged while open, plugged in again (on another loop device)
    awayAtClose,          // unplugged while open, the document closed, opened once it is back
    copyOfTheImage,       // unplugged while open, a copy of its disk plugged in instead
    anotherDisk,          // unplugged while open, another card with some of its names mounted there
    anotherDiskShotOnto,  // as anotherDisk, the camera shooting onto it, then the watcher replaced
    anotherDiskSameSizes, // as anotherDisk, its frames of the same names and sizes, other exposures
    strayFileInMount,     // unplugged while open, a frame written into the bare mount point
    recreatedInMount,     // unplugged while open, the folder made again in the bare mount point
    streamIntoRecreated,  // as recreatedInMount, and frames shot into that folder while watched
    chosenAnew,           // another folder chosen while open, files arrive there while closed
    unreadableThenOpened, // a shot folder at 0644 when opened, readable at the next open
    pulledWhileCompared,  // unplugged while the opening catch-up compares it, plugged in later
    backWhileCompared,    // unplugged while open, plugged in again: its alert goes before it is compared
    chosenBack,           // a folder holding none of the files chosen and chosen back, then the first again
    nextDaysCard, // unplugged while open, a card with frames at every counted path, of other sizes, and more
    sameNamesAndSizes, // unplugged while open, a card with frames of the counted names and sizes, no exposure
                       // dates
    oneTrueCopy,       // unplugged while open, a card holding one counted frame copied whole among others
    linkPointedElsewhere // the capture folder a link, pointed while open at another folder of the disk
};

struct Case {
    const char* name;
    State state;
    // The capture folder is the disk's mount point itself, not a folder on it.
    bool atMountPoint;
    // What the document holds after: how many files, whether the files added while it
    // did not watch are counted, whether a rating written meanwhile was read again.
    int rows;
    bool added;
    bool ratingReadAgain;
    // What the user is told, and what is closed as no longer holding.
    QStringList told;
    QStringList resolved;
    // The drives are FAT cards, which keep no inode numbers.
    bool fat = false;
};

void PrintTo(const Case& testCase, std::ostream* out) {
    *out << testCase.name;
}

// A Capture One settings file that gives its RAW file an exposure date.
QByteArray exposureSettings(std::int64_t epochSeconds) {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\">\n<E K=\"Exp_Date\" V=\"") +
           QByteArray::number(static_cast<qlonglong>(epochSeconds)) + QByteArrayLiteral("\"/>\n</IMG>\n");
}

const QString away = QStringLiteral("The capture folder is no longer there.");
const QString holdsNone = QStringLiteral("The capture folder holds none of the 20 files counted in it.");
const QString hidden = QStringLiteral("Files written where the capture folder was are hidden by its disk.");
const QString twoMissing = QStringLiteral("2 files counted in the capture folder are no longer there.");
// The catch-up's question before it counts a folder not proven the one counted in.
const QString notProven = QStringLiteral("Count what “Capture” holds?");

class CaptureFolderStateReliability : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_drives = std::make_unique<Testing::LoopDrives>(m_folder.path());
        if (!m_drives->available()) {
            GTEST_SKIP() << m_drives->whyNot().toStdString();
        }
        if (!m_drives->make(QStringLiteral("drive.img"), format()) ||
            !m_drives->mount(QStringLiteral("drive.img"), drive())) {
            GTEST_SKIP() << "loop devices cannot be mounted here";
        }
    }

    static Testing::LoopDrives::Format format() {
        return GetParam().fat ? Testing::LoopDrives::Format::vfat : Testing::LoopDrives::Format::ext4;
    }
    QString drive() const { return m_folder.filePath(QStringLiteral("Drive")); }
    QString laptop() const { return m_folder.filePath(QStringLiteral("Laptop")); }
    QString document() const { return m_folder.filePath(QStringLiteral("Shoot.shotlist")); }
    // The capture folder under the mount point `root`.
    QString capture(const QString& root) const {
        return GetParam().atMountPoint ? root + QLatin1Char('/') : root + QStringLiteral("/Session/Capture/");
    }
    static bool linked() { return GetParam().state == State::linkPointedElsewhere; }
    // A link to the capture folder on the drive, where the document is told to look.
    QString link() const { return m_folder.filePath(QStringLiteral("Capture")); }
    // The capture folder as the document names it: the folder on the drive, or a link to it.
    QString named() const { return linked() ? link() + QLatin1Char('/') : capture(drive()); }

    static QString raw(int index) { return QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')); }

    static void write(const QString& path, const QByteArray& contents = QByteArrayLiteral("raw")) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Writes a frame at `path` and waits until the watcher has handled it: an event of it
    // written, and nothing waiting.
    static void writeHandled(SessionWorker& worker, const QString& path) {
        const Platform::LogCapture log(QStringLiteral("Tessery"));
        write(path);
        EXPECT_TRUE(LiveFolder::eventually([&] {
            const auto watcher = worker.monitor().watch().coordinator();
            return !log.messages().filter(QStringLiteral("Event Path: ")).isEmpty() && watcher &&
                   watcher->pendingFiles() == 0 && !watcher->catchingUp();
        }));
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
        if (linked()) {
            ASSERT_TRUE(QFile::link(QDir::cleanPath(capture(drive())), link()));
        }
        {
            const std::unique_ptr<SessionWorker> worker = open();
            Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                                   QUrl::fromLocalFile(named()),
                                                   QUrl::fromLocalFile(m_folder.path()), worker->dbQueue());
            worker->monitor().shotLocations().build();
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
    void changeElsewhere(const QString& image = QStringLiteral("drive.img")) {
        ASSERT_TRUE(m_drives->mount(image, laptop()));
        changeWhileUnwatched(capture(laptop()));
        ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
    }

    static std::int64_t count(SessionWorker& worker, const QString& sql) {
        return worker.dbQueue().read(
            [&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
    }
    static bool settled(SessionWorker& worker, int files) {
        return count(worker, QStringLiteral("SELECT count(*) FROM captureFile")) == files &&
               !worker.monitor().backlog().catchingUp();
    }
    static std::optional<Keelstone::CaptureFile> stored(SessionWorker& worker, const QString& path) {
        return worker.dbQueue().read([&](Database& db) {
            return Keelstone::CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
        });
    }
    // Lets the watchers look at the folder a few times.
    static void linger() {
        const auto looks = std::make_shared<std::atomic<int>>(0);
        Tessery::StorageCoordinator::setFolderLookedHookForTesting([looks] { ++*looks; });
        EXPECT_TRUE(LiveFolder::eventually([&] { return *looks >= 5; }));
        Tessery::StorageCoordinator::setFolderLookedHookForTesting({});
    }

    void chooseFolder(SessionWorker& worker, const QString& folder) {
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(folder),
                                               QUrl::fromLocalFile(m_folder.path()), worker.dbQueue());
        worker.monitor().shotLocations().build();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<Testing::LoopDrives> m_drives;
};

TEST_P(CaptureFolderStateReliability, removesNoRowUnseenAndCountsEveryFileThatArrived) {
    const Case& expected = GetParam();
    saveShoot();
    std::unique_ptr<SessionWorker> worker;
    std::unique_ptr<QSignalSpy> told;
    std::unique_ptr<QSignalSpy> resolved;
    std::unique_ptr<QSignalSpy> withdrawn;
    // Nobody answers: the folder stays owed its catch-up, as when the user says no.
    std::unique_ptr<QSignalSpy> asked;
    const auto openWatched = [&] {
        worker = std::make_unique<SessionWorker>(QUrl::fromLocalFile(document()), true);
        told = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::operationWarning);
        resolved = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::operationWarningResolved);
        withdrawn = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::operationWarningWithdrawn);
        asked = std::make_unique<QSignalSpy>(worker.get(), &SessionWorker::catchUpQuestion);
        taken(worker->updateDatabaseURL(QUrl::fromLocalFile(document())));
    };
    const auto watching = [&] {
        const auto watcher = worker->monitor().watch().coordinator();
        return watcher && watcher->isRunning();
    };
    const auto toldOf = [&](const QString& message) {
        const auto says = [&](const QList<QVariant>& warning) { return warning.at(0).toString() == message; };
        return std::any_of(told->begin(), told->end(), says) ||
               std::any_of(asked->begin(), asked->end(), says);
    };
    const auto unplugWhileOpen = [&] {
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return toldOf(away); }));
    };
    std::optional<Testing::BindingPermissions> permissions;

    switch (expected.state) {
    case State::there:
        changeWhileUnwatched(capture(drive()));
        openWatched();
        break;
    case State::awayAtOpen:
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        changeElsewhere();
        openWatched();
        linger();
        EXPECT_EQ(count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return watching() && resolved->count() > 0; }));
        // Watched again: a file arriving now is counted too.
        write(capture(drive()) + raw(26));
        break;
    case State::awayDuringStream:
        unplugWhileOpen();
        changeElsewhere();
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return watching() && resolved->count() > 0; }));
        write(capture(drive()) + raw(26));
        break;
    case State::awayAtClose:
        unplugWhileOpen();
        worker.reset();
        changeElsewhere();
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 25) && watching(); }));
        write(capture(drive()) + raw(26));
        break;
    case State::copyOfTheImage:
        unplugWhileOpen();
        ASSERT_TRUE(QFile::copy(m_folder.filePath(QStringLiteral("drive.img")),
                                m_folder.filePath(QStringLiteral("copy.img"))));
        changeElsewhere(QStringLiteral("copy.img"));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("copy.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return watching() && resolved->count() > 0; }));
        write(capture(drive()) + raw(26));
        break;
    case State::anotherDisk:
    case State::anotherDiskShotOnto:
        unplugWhileOpen();
        // Another card with frames of the same names, and others: none is a counted file.
        ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), laptop()));
        for (int index = 1; index <= 3; ++index) {
            write(capture(laptop()) + raw(index), QByteArrayLiteral("another frame"));
        }
        write(capture(laptop()) + raw(30), QByteArrayLiteral("another frame"));
        ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return toldOf(holdsNone) && watching(); }));
        if (expected.state == State::anotherDiskShotOnto) {
            // Frames shot onto it are not counted either: the catch-up owed, carried on by the
            // next watcher, still finds it holding none.
            for (int index = 31; index <= 33; ++index) {
                writeHandled(*worker, capture(drive()) + raw(index));
            }
            ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20); }));
            const QSignalSpy catchingUp(&worker->monitor().backlog(),
                                        &Tessery::LiveBacklog::catchingUpChanged);
            worker->monitor().shotLocations().build();
            ASSERT_TRUE(LiveFolder::eventually(
                [&] { return catchingUp.count() >= 2 && !catchingUp.last().at(0).toBool() && watching(); }));
            EXPECT_FALSE(stored(*worker, raw(30)).has_value());
        }
        // Nor is a frame shot onto it now.
        writeHandled(*worker, capture(drive()) + raw(26));
        break;
    case State::anotherDiskSameSizes: {
        // Their exposure dates read from their settings files as the document opens.
        const auto settingsFile = [](const QString& folder, int index) {
            return folder + QStringLiteral("A/CaptureOne/Settings153/") + QFileInfo(raw(index)).fileName() +
                   QStringLiteral(".cos");
        };
        for (int index = 1; index <= 20; ++index) {
            write(settingsFile(capture(drive()), index), exposureSettings(1700000000 + index));
        }
        unplugWhileOpen();
        EXPECT_EQ(
            count(*worker, QStringLiteral("SELECT count(*) FROM captureFile WHERE exposureDate IS NOT NULL")),
            20);
        // Another card of the same camera: its frames 1 to 20 are other captures with the
        // names and byte sizes of the counted ones, one of them rated.
        ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), laptop()));
        for (int index = 1; index <= 20; ++index) {
            write(capture(laptop()) + raw(index));
            write(settingsFile(capture(laptop()), index), exposureSettings(1800000000 + index));
        }
        write(capture(laptop()) + QStringLiteral("A/A_0001.xmp"), ratingSidecar(5));
        write(capture(laptop()) + raw(30));
        ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
        // Told either way once it is compared.
        ASSERT_TRUE(LiveFolder::eventually([&] {
            return (toldOf(holdsNone) || resolved->count() > 0) && watching() &&
                   !worker->monitor().backlog().catchingUp();
        }));
        // No row read again from the other card.
        const auto first = stored(*worker, raw(1));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->starRating, 0);
        EXPECT_EQ(first->exposureDate, QDateTime::fromSecsSinceEpoch(1700000001, QTimeZone::utc()));
        EXPECT_FALSE(stored(*worker, raw(30)).has_value());
        writeHandled(*worker, capture(drive()) + raw(26));
        break;
    }
    case State::nextDaysCard:
    case State::sameNamesAndSizes:
    case State::oneTrueCopy: {
        unplugWhileOpen();
        // Another card of the same camera, one of its frames rated: the next day's, its
        // numbering started again (other sizes at every counted path, and five more); one
        // of frames of the counted names and sizes; or one holding one counted frame copied
        // whole (its bytes and its time) among frames of its own at the other counted
        // paths, and more.
        QByteArray copied;
        QDateTime copiedModified;
        if (expected.state == State::oneTrueCopy) {
            ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), laptop()));
            QFile original(capture(laptop()) + raw(1));
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            copied = original.readAll();
            copiedModified = original.fileTime(QFileDevice::FileModificationTime);
            original.close();
            ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
        }
        ASSERT_TRUE(m_drives->make(QStringLiteral("other.img"), format()));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), laptop()));
        const QByteArray frame = expected.state == State::nextDaysCard ? QByteArrayLiteral("next day")
                                 : expected.state == State::sameNamesAndSizes
                                     ? QByteArrayLiteral("raw")
                                     : QByteArrayLiteral("another frame");
        for (int index = 1; index <= (expected.state == State::sameNamesAndSizes ? 20 : 25); ++index) {
            write(capture(laptop()) + raw(index), frame);
        }
        if (expected.state == State::oneTrueCopy) {
            write(capture(laptop()) + raw(1), copied);
            setModified(capture(laptop()) + raw(1), copiedModified);
        }
        write(capture(laptop()) + QStringLiteral("A/A_0001.xmp"), ratingSidecar(5));
        write(capture(laptop()) + raw(30));
        ASSERT_TRUE(Testing::LoopDrives::unmount(laptop()));
        ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] {
            return (toldOf(notProven) || toldOf(holdsNone) || resolved->count() > 0) && watching() &&
                   !worker->monitor().backlog().catchingUp();
        }));
        EXPECT_FALSE(stored(*worker, raw(30)).has_value());
        write(capture(drive()) + raw(26));
        break;
    }
    case State::linkPointedElsewhere: {
        // Another folder on the same disk, with frames of the counted names and sizes and
        // more, one of them rated.
        const QString elsewhere = drive() + QStringLiteral("/Elsewhere/");
        for (int index = 1; index <= 25; ++index) {
            write(elsewhere + raw(index));
        }
        write(elsewhere + QStringLiteral("A/A_0001.xmp"), ratingSidecar(5));
        write(elsewhere + raw(30));
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        ASSERT_TRUE(QFile::remove(link()));
        ASSERT_TRUE(QFile::link(QDir::cleanPath(elsewhere), link()));
        ASSERT_TRUE(LiveFolder::eventually([&] {
            return (toldOf(notProven) || toldOf(holdsNone) || resolved->count() > 0) && watching() &&
                   !worker->monitor().backlog().catchingUp();
        }));
        EXPECT_FALSE(stored(*worker, raw(30)).has_value());
        write(named() + raw(26));
        break;
    }
    case State::strayFileInMount:
        unplugWhileOpen();
        write(capture(drive()) + raw(26));
        linger();
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(
            LiveFolder::eventually([&] { return watching() && toldOf(hidden) && resolved->count() > 0; }));
        break;
    case State::recreatedInMount:
    case State::streamIntoRecreated: {
        unplugWhileOpen();
        // Made with a frame in it at once, as a capture program recreates its folder. It is
        // not the drive back, and nothing in it is counted.
        const QString staging = m_folder.filePath(QStringLiteral("Staging"));
        write(capture(staging) + raw(26));
        ASSERT_EQ(::rename(QFile::encodeName(staging + QStringLiteral("/Session")).constData(),
                           QFile::encodeName(drive() + QStringLiteral("/Session")).constData()),
                  0);
        if (expected.state == State::streamIntoRecreated) {
            for (int index = 27; index <= 29; ++index) {
                write(capture(drive()) + raw(index));
            }
        }
        linger();
        EXPECT_FALSE(watching());
        EXPECT_EQ(count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(
            LiveFolder::eventually([&] { return watching() && toldOf(hidden) && resolved->count() > 0; }));
        const auto hiddenWarning =
            std::find_if(told->begin(), told->end(),
                         [](const QList<QVariant>& warning) { return warning.at(0).toString() == hidden; });
        ASSERT_NE(hiddenWarning, told->end());
        // Every frame beneath the disk, counted or not.
        EXPECT_TRUE(hiddenWarning->at(1).toString().startsWith(expected.state == State::streamIntoRecreated
                                                                   ? QStringLiteral("4 RAW files were")
                                                                   : QStringLiteral("One RAW file was")))
            << hiddenWarning->at(1).toString().toStdString();
        break;
    }
    case State::chosenAnew: {
        const QString day2 = m_folder.filePath(QStringLiteral("day2/"));
        ASSERT_TRUE(QDir().mkpath(day2));
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        chooseFolder(*worker, day2);
        // Frames shot into it while it is open are counted as they arrive...
        for (int index = 21; index <= 23; ++index) {
            write(day2 + raw(index));
        }
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 23); }));
        worker.reset();
        setModified(document(), QDateTime::currentDateTime().addSecs(-60));
        // ...and those shot while it is closed once it is opened again.
        write(day2 + raw(24));
        write(day2 + raw(25));
        openWatched();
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
        ASSERT_TRUE(LiveFolder::eventually(
            [&] { return !told->isEmpty() && !worker->monitor().backlog().catchingUp(); }));
        EXPECT_EQ(count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")), 20);
        worker.reset();
        ASSERT_EQ(::chmod(shotFolder.constData(), 0755), 0);
        openWatched();
        break;
    }
    case State::pulledWhileCompared: {
        changeWhileUnwatched(capture(drive()));
        HeldComparison held;
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return held.compared(); }));
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return toldOf(away); }));
        held.release();
        ASSERT_TRUE(LiveFolder::eventually([&] { return !worker->monitor().backlog().catchingUp(); }));
        // What it compared before it went is no news of a return.
        EXPECT_TRUE(resolved->isEmpty());
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return watching() && resolved->count() > 0; }));
        write(capture(drive()) + raw(26));
        break;
    }
    case State::backWhileCompared: {
        unplugWhileOpen();
        changeElsewhere();
        HeldComparison held;
        ASSERT_TRUE(m_drives->mount(QStringLiteral("drive.img"), drive()));
        ASSERT_TRUE(LiveFolder::eventually([&] { return held.compared(); }));
        // Its disk says it is the folder the files were counted in: back at once, with what
        // is still being counted.
        EXPECT_TRUE(LiveFolder::eventually([&] { return resolved->count() > 0; }));
        ASSERT_FALSE(resolved->isEmpty());
        EXPECT_EQ(resolved->first().at(1).toString(), QStringLiteral("The capture folder is back."));
        EXPECT_EQ(resolved->first().at(2).toString(),
                  QStringLiteral("What changed in it while it was away is being counted."));
        held.release();
        ASSERT_TRUE(LiveFolder::eventually([&] { return watching() && resolved->count() > 0; }));
        write(capture(drive()) + raw(26));
        break;
    }
    case State::chosenBack: {
        const QString day2 = m_folder.filePath(QStringLiteral("day2/"));
        write(day2 + raw(30), QByteArrayLiteral("another frame"));
        openWatched();
        ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, 20) && watching(); }));
        // Chosen back, each is compared with the files counted.
        chooseFolder(*worker, day2);
        chooseFolder(*worker, capture(drive()));
        chooseFolder(*worker, day2);
        ASSERT_TRUE(LiveFolder::eventually(
            [&] { return toldOf(holdsNone) && !worker->monitor().backlog().catchingUp(); }));
        chooseFolder(*worker, capture(drive()));
        ASSERT_TRUE(LiveFolder::eventually(
            [&] { return resolved->count() > 0 && !worker->monitor().backlog().catchingUp(); }));
        // It was only not chosen, never away.
        EXPECT_EQ(resolved->first().at(2).toString(),
                  QStringLiteral("What changed in it while another folder was chosen is being counted."));
        break;
    }
    }

    ASSERT_TRUE(LiveFolder::eventually([&] { return settled(*worker, expected.rows); }))
        << count(*worker, QStringLiteral("SELECT count(*) FROM captureFile")) << " files, not "
        << expected.rows << ": "
        << worker->dbQueue()
               .read([](Database& db) {
                   return db.fetchValue<QString>(
                       QStringLiteral("SELECT group_concat(path, ' ') FROM captureFile"));
               })
               .value_or(QString())
               .toStdString();
    // No file counted before goes, though two were removed while nobody watched.
    for (int index = 1; index <= 20; ++index) {
        EXPECT_TRUE(stored(*worker, raw(index)).has_value()) << raw(index).toStdString();
    }
    EXPECT_EQ(stored(*worker, raw(21)).has_value(), expected.added);
    const auto rated = stored(*worker, raw(1));
    ASSERT_TRUE(rated);
    // Read again only from the disk it was counted on.
    EXPECT_EQ(rated->starRating, expected.ratingReadAgain ? 4 : 0);
    EXPECT_EQ(rated->fileSize, 3);
    QStringList toldMessages;
    for (const QList<QVariant>& warning : *told) {
        toldMessages << warning.at(0).toString();
    }
    for (const QList<QVariant>& question : *asked) {
        toldMessages << question.at(0).toString();
    }
    EXPECT_EQ(toldMessages.join(u'|').toStdString(), expected.told.join(u'|').toStdString());
    QStringList resolvedMessages;
    for (const QList<QVariant>& resolution : *resolved) {
        resolvedMessages << resolution.at(0).toString();
    }
    EXPECT_EQ(resolvedMessages.join(u'|').toStdString(), expected.resolved.join(u'|').toStdString());
    worker.reset();
}

INSTANTIATE_TEST_SUITE_P(
    DriveEvents, CaptureFolderStateReliability,
    ::testing::Values(
        // The two files removed while nobody watched stay counted, and the user is told.
        Case{"There", State::there, false, 25, true, true, {twoMissing}, {}},
        Case{"AwayAtOpen", State::awayAtOpen, false, 26, true, true, {away, twoMissing}, {away}},
        // The bare mount point is there at its path, holding none of the files.
        Case{"AwayAtOpenMountPoint",
             State::awayAtOpen,
             true,
             26,
             true,
             true,
             {holdsNone, twoMissing},
             {holdsNone}},
        Case{"AwayDuringStream", State::awayDuringStream, false, 26, true, true, {away, twoMissing}, {away}},
        Case{"AwayDuringStreamMountPoint",
             State::awayDuringStream,
             true,
             26,
             true,
             true,
             {away, twoMissing},
             {away}},
        // Told of its departure while open; the document opened again tells what went.
        Case{"AwayAtClose", State::awayAtClose, false, 26, true, true, {twoMissing}, {}},
        Case{"ACopyOfItsDisk", State::copyOfTheImage, false, 26, true, true, {away, twoMissing}, {away}},
        // Nothing of it is counted: what it held, nor what is shot onto it.
        Case{"AnotherCardAtItsPath", State::anotherDisk, false, 20, false, false, {away, holdsNone}, {}},
        Case{"AnotherCardShotOntoAndWatchedAnew",
             State::anotherDiskShotOnto,
             false,
             20,
             false,
             false,
             {away, holdsNone},
             {}},
        Case{"AnotherCardAtItsMountPoint", State::anotherDisk, true, 20, false, false, {away, holdsNone}, {}},
        // Its frames share names and sizes with the counted ones: their exposures tell them apart.
        Case{"AnotherCardWithTheSameNamesAndSizes",
             State::anotherDiskSameSizes,
             false,
             20,
             false,
             false,
             {away, holdsNone},
             {}},
        Case{"StrayFileInTheBareMountPoint",
             State::strayFileInMount,
             true,
             20,
             false,
             false,
             {away, hidden},
             {away}},
        // Away is away: a folder made in the bare mount point is not the drive back.
        Case{"FolderMadeAgainInTheBareMountPoint",
             State::recreatedInMount,
             false,
             20,
             false,
             false,
             {away, hidden},
             {away}},
        Case{"FramesShotIntoTheFolderMadeAgainInTheBareMountPoint",
             State::streamIntoRecreated,
             false,
             20,
             false,
             false,
             {away, hidden},
             {away}},
        Case{"FolderChosenAnew",
             State::chosenAnew,
             false,
             25,
             true,
             false,
             {QStringLiteral("20 files counted in the capture folder are no longer there.")},
             {}},
        Case{"UnreadableShotFolderMadeReadable",
             State::unreadableThenOpened,
             false,
             25,
             true,
             true,
             {twoMissing},
             {}},
        // Its departure stands, and what changed meanwhile is still owed once it is back.
        Case{"PulledWhileTheOpeningCatchUpComparesIt",
             State::pulledWhileCompared,
             false,
             26,
             true,
             true,
             {away, twoMissing},
             {away}},
        Case{"BackWhileItIsCompared",
             State::backWhileCompared,
             false,
             26,
             true,
             true,
             {away, twoMissing},
             {away}},
        // Path, names and sizes agree or not: the disk is another, and nothing of it is
        // counted or read again, nor what is shot onto it.
        Case{"TheNextDaysCardAtItsPath", State::nextDaysCard, false, 20, false, false, {away, notProven}, {}},
        Case{"ACardWithTheSameNamesAndSizesAtItsPath",
             State::sameNamesAndSizes,
             false,
             20,
             false,
             false,
             {away, notProven},
             {}},
        Case{"TwoFatCardsInOneReader",
             State::sameNamesAndSizes,
             true,
             20,
             false,
             false,
             {away, notProven},
             {},
             true},
        // One counted frame copied whole onto another card proves nothing of the card.
        Case{"ACardHoldingOneTrueCopyAmongItsFrames",
             State::oneTrueCopy,
             false,
             20,
             false,
             false,
             {away, notProven},
             {}},
        // A link followed to another folder: the folder, not the path, was counted in.
        Case{"ALinkPointedAtAnotherFolder",
             State::linkPointedElsewhere,
             false,
             20,
             false,
             false,
             {notProven},
             {}},
        Case{"ChosenBackAfterAFolderHoldingNone",
             State::chosenBack,
             false,
             20,
             false,
             false,
             {holdsNone},
             {holdsNone}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
