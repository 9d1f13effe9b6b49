// Whether a folder at the capture folder's path is watched anew once the watch of the
// folder has ended, with real disks (ext4 on loop devices) coming and going at the path.
// The loss is heard late, as the loop hears it once the events before it are written:
// by then the path may hold another disk, or a folder made anew.
#include "app/live/LiveClock.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/tests/LiveLoopTesting.h"
#include "platform/testing/LoopDrive.h"
#include "platform/testing/LoopDriveTest.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

class LiveFolderPresenceReliability : public Testing::LoopDriveTest {};

TEST_F(LiveFolderPresenceReliability, aFolderAtThePathWhenTheLossIsHeardIsWatchedAnewUnlessTheDiskLeftIt) {
    struct Case {
        const char* what;
        // The folder watched, on the drive mounted at "Drive".
        QString folder;
        // What happens at the path once the folder is watched, before its loss is heard.
        std::function<void(Testing::LoopDrives&, const QString& drive, const QString& elsewhere)> change;
        bool watchedAnew;
        // What happens at the path once the loss is heard.
        std::function<void(const QString& drive)> afterLoss = {};
    };
    const auto unplugged = [](Testing::LoopDrives&, const QString& drive, const QString&) {
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
    };
    const std::vector<Case> cases{
        {"another card mounted where the drive was", QStringLiteral("Drive/Capture"),
         [](Testing::LoopDrives& drives, const QString& drive, const QString& elsewhere) {
             // Mounted while the drive still is, so that it is a device of its own.
             ASSERT_TRUE(drives.mount(QStringLiteral("other.img"), elsewhere));
             ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/Capture")));
             ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
             ASSERT_TRUE(drives.mount(QStringLiteral("other.img"), drive));
             ASSERT_TRUE(Testing::LoopDrives::unmount(elsewhere));
         },
         true},
        {"the folder moved away and another made on its disk", QStringLiteral("Drive/Capture"),
         [](Testing::LoopDrives&, const QString& drive, const QString&) {
             ASSERT_EQ(::rename(QFile::encodeName(drive + QStringLiteral("/Capture")).constData(),
                                QFile::encodeName(drive + QStringLiteral("/Capture old")).constData()),
                       0);
             ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Capture")));
         },
         true},
        {"the bare mount point of the drive that went", QStringLiteral("Drive"), unplugged, false},
        {"a folder beneath the drive's mount point", QStringLiteral("Drive/Capture"), unplugged, false},
        // Away is away: the capture program making its folder again in the bare mount point.
        {"a folder made beneath the drive's mount point once the loss is heard",
         QStringLiteral("Drive/Capture"),
         [](Testing::LoopDrives&, const QString& drive, const QString&) {
             ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
             ASSERT_TRUE(QDir(drive + QStringLiteral("/Capture")).removeRecursively());
         },
         false, [](const QString& drive) { ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Capture"))); }},
    };
    ASSERT_TRUE(m_drives->make(QStringLiteral("other.img")));
    int made = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const QString root = at(QStringLiteral("case%1").arg(++made));
        const QString drive = root + QStringLiteral("/Drive");
        const QString image = QStringLiteral("drive%1.img").arg(made);
        // Made before the drive hides it: what it leaves behind when it goes.
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Capture")));
        ASSERT_TRUE(m_drives->make(image));
        ASSERT_TRUE(m_drives->mount(image, drive));
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/Capture")));

        Tessery::ManualLiveClock clock;
        Tessery::LiveFolderPresence presence(root + QLatin1Char('/') + item.folder + QLatin1Char('/'),
                                             nullptr, std::nullopt, clock);
        ASSERT_TRUE(presence.watched().has_value());
        std::vector<bool> told;
        presence.setHandler([&](bool present) { told.push_back(present); });
        const Tessery::LiveLoopScope loop(Tessery::LiveLoopTesting::key());

        ASSERT_NO_FATAL_FAILURE(item.change(*m_drives, drive, root + QStringLiteral("/Elsewhere")));
        presence.noteLost();
        if (item.afterLoss) {
            ASSERT_NO_FATAL_FAILURE(item.afterLoss(drive));
        }
        for (int look = 0; look < 2; ++look) {
            clock.advance(Tessery::LiveFolderPresence::lookInterval);
            presence.look();
        }
        EXPECT_EQ(told, (item.watchedAnew ? std::vector<bool>{false, true} : std::vector<bool>{false}));
        // Another card mounted there later is a folder to watch anew, whatever was left.
        if (!item.watchedAnew) {
            ASSERT_TRUE(m_drives->mount(QStringLiteral("other.img"), drive));
            clock.advance(Tessery::LiveFolderPresence::lookInterval);
            presence.look();
            EXPECT_EQ(told, (std::vector<bool>{false, true}));
        }
        EXPECT_TRUE(Testing::LoopDrives::unmount(drive));
    }
}

} // namespace
