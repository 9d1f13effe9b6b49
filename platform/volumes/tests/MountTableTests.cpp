#include "platform/volumes/MountTable.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace {

using Platform::MountTable;

const QByteArray table =
    QByteArrayLiteral("21 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                      "30 21 7:0 / /media/card rw,nosuid - vfat /dev/loop0 rw\n"
                      "31 21 7:1 / /media/card rw,nosuid - vfat /dev/loop1 rw\n"
                      "32 21 7:2 /shoots/2026 /srv/My\\040Shoot rw - ext4 /dev/loop2 rw\n"
                      "33 21 0:50 / /mnt/share rw - fuse.sshfs host:/ rw\n"
                      "not a mount line\n"
                      "34 21 7:3 / /media/card/inner rw shared:9 master:2 - ext4 /dev/loop3 rw\n");

TEST(MountTable, ReadsTheKernelsLinesWithTheirEscapes) {
    const MountTable mounts = MountTable::parse(table);
    ASSERT_EQ(mounts.entries().size(), 6);
    const MountTable::Entry& shoot = mounts.entries().at(3);
    EXPECT_EQ(shoot.mountPoint, QStringLiteral("/srv/My Shoot"));
    EXPECT_EQ(shoot.root, QStringLiteral("/shoots/2026"));
    EXPECT_EQ(shoot.fileSystemType, QStringLiteral("ext4"));
    EXPECT_EQ(shoot.source, QStringLiteral("/dev/loop2"));
    // Optional fields before the separator are passed over.
    EXPECT_EQ(mounts.entries().at(5).fileSystemType, QStringLiteral("ext4"));
}

TEST(MountTable, FindsTheMountThatHoldsAPath) {
    struct Case {
        const char* path;
        dev_t device;
        int mountId;
        const char* within;
    };
    const Case cases[] = {
        {"/home/user/Shoot", makedev(254, 0), 21, "/home/user/Shoot"},
        // Stacked at one place: the one on the path's device, the later when both are.
        {"/media/card/DCIM", makedev(7, 1), 31, "/DCIM"},
        {"/media/card/DCIM", makedev(7, 0), 30, "/DCIM"},
        {"/media/card", makedev(9, 9), 31, "/"},
        // Deeper mounts win; a bind mount of a part lies at its root's place.
        {"/media/card/inner/x", makedev(7, 3), 34, "/x"},
        {"/srv/My Shoot/Day 1", makedev(7, 2), 32, "/shoots/2026/Day 1"},
        // A prefix of a name is no mount point of it.
        {"/media/cardreader", makedev(254, 0), 21, "/media/cardreader"},
    };
    const MountTable mounts = MountTable::parse(table);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.path);
        const auto mount = mounts.holding(QString::fromUtf8(item.path), item.device);
        ASSERT_TRUE(mount);
        EXPECT_EQ(mount->mountId, item.mountId);
        EXPECT_EQ(mount->pathWithin(QString::fromUtf8(item.path)), QString::fromUtf8(item.within));
    }
    EXPECT_FALSE(MountTable::parse({}).holding(QStringLiteral("/x"), makedev(1, 1)));
}

} // namespace
