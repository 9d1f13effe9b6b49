/*
 * Checks, on real loop-mounted disk images, that FolderIdentity counts a card's folder as the same
 * only while it stands on the same disk, and that an identity read back from its JSON compares in
 * the same way. Each case of the first test makes two images of one format and mounts the first.
 * It records the DCIM folder's identity, applies one change (remount, swap in the other card,
 * remake the folder, or leave the mount point bare), and compares what is found afterwards with
 * the record. Formats the kernel cannot mount are skipped with a printed note. The second test
 * checks that an identity without a known volume compares as unknown with anything, itself
 * included.
 */
#include "platform/testing/LoopDrive.h"
#include "platform/testing/LoopDriveTest.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Platform::FolderIdentity;
using Format = Testing::LoopDrives::Format;
using Sameness = FolderIdentity::Sameness;

// Turns a result into text so EXPECT_STREQ prints names on failure; unknown, and any value outside
// the enum, falls through the switch to the same last return.
const char* nameOf(Sameness sameness) {
    switch (sameness) {
    case Sameness::same:
        return "same";
    case Sameness::other:
        return "other";
    case Sameness::unknown:
        break;
    }
    return "unknown";
}

class VolumeIdentityReliability : public Testing::LoopDriveTest {};

// A card's folder recorded, then the card handled as a photographer does; what stands at
// the folder's path afterwards is compared with what was recorded.
TEST_F(VolumeIdentityReliability, AFolderIsTheSameOnlyOnItsOwnDisk) {
    struct Case {
        const char* what;
        Format format;
        std::function<void(Testing::LoopDrives&, const QString& drive, const QString& card,
                           const QString& other)>
            change;
        Sameness expected;
    };
    // Unmounts and mounts the same image again at the same place, so both volume and folder are
    // unchanged.
    const auto remount = [](Testing::LoopDrives& drives, const QString& drive, const QString& card,
                            const QString&) {
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
        ASSERT_TRUE(drives.mount(card, drive));
    };
    // Puts the second image at the card's mount point and makes a DCIM there, so a folder of the
    // same path exists on another volume.
    const auto otherCard = [](Testing::LoopDrives& drives, const QString& drive, const QString&,
                              const QString& other) {
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
        ASSERT_TRUE(drives.mount(other, drive));
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/DCIM")));
    };
    // Renames the recorded DCIM to "DCIM old" on the same volume and makes a new DCIM, so only the
    // folder differs, not the volume.
    const auto remade = [](Testing::LoopDrives&, const QString& drive, const QString&, const QString&) {
        const QByteArray from = QFile::encodeName(drive + QStringLiteral("/DCIM"));
        ASSERT_EQ(std::rename(from.constData(), (from + " old").constData()), 0);
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/DCIM")));
    };
    // Leaves the card unmounted and makes DCIM in the bare mount point directory, which then lies
    // on whatever file system holds that directory.
    const auto bareMountPoint = [](Testing::LoopDrives&, const QString& drive, const QString&,
                                   const QString&) {
        ASSERT_TRUE(Testing::LoopDrives::unmount(drive));
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/DCIM")));
    };
    const Case cases[] = {
        {"ext4 mounted again", Format::ext4, remount, Sameness::same},
        {"XFS mounted again", Format::xfs, remount, Sameness::same},
        {"vfat mounted again", Format::vfat, remount, Sameness::same},
        {"another ext4 card at the path", Format::ext4, otherCard, Sameness::other},
        // XFS, as FAT, gives the kernel's id from the reader's device: only the UUID tells.
        {"another XFS card in the same reader", Format::xfs, otherCard, Sameness::other},
        {"another vfat card at the path", Format::vfat, otherCard, Sameness::other},
        {"ext4 folder moved away and made anew", Format::ext4, remade, Sameness::other},
        {"the bare mount point the card left", Format::ext4, bareMountPoint, Sameness::other},
    };
    // Counts only the cases that run, so each one gets image and mount point names (card1.img,
    // Drive1, ...) of its own.
    int made = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        if (!Testing::LoopDrives::mounts(item.format)) {
            std::printf("Left out, the kernel mounts no such disk: %s\n", item.what);
            continue;
        }
        ++made;
        const QString card = QStringLiteral("card%1.img").arg(made);
        const QString other = QStringLiteral("other%1.img").arg(made);
        ASSERT_TRUE(m_drives->make(card, item.format));
        ASSERT_TRUE(m_drives->make(other, item.format));
        const QString drive = at(QStringLiteral("Drive%1").arg(made));
        ASSERT_TRUE(m_drives->mount(card, drive));
        ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/DCIM")));

        const auto recorded = FolderIdentity::of(drive + QStringLiteral("/DCIM"));
        ASSERT_TRUE(recorded);
        ASSERT_TRUE(recorded->volume.known());
        EXPECT_EQ(recorded->volume.pathWithin, QStringLiteral("/DCIM"));
        // FAT has no stable inode numbers, so only the ext4 and XFS records are expected to keep
        // them.
        EXPECT_EQ(recorded->volume.keepsInodes, item.format != Format::vfat);

        item.change(*m_drives, drive, card, other);
        const auto now = FolderIdentity::of(drive + QStringLiteral("/DCIM"));
        ASSERT_TRUE(now);
        EXPECT_STREQ(nameOf(now->compare(*recorded)), nameOf(item.expected));
        // What was kept of it reads back as it was.
        const auto kept = FolderIdentity::fromJson(recorded->toJson());
        ASSERT_TRUE(kept);
        EXPECT_STREQ(nameOf(now->compare(*kept)), nameOf(item.expected));
        // The result is not asserted: after bareMountPoint the drive is already unmounted.
        Testing::LoopDrives::unmount(drive);
    }
}

// Identities built by hand: one with a UUID volume id, and a copy whose volume source is unknown
// and whose id is empty.
TEST(FolderIdentity, WhatCannotBeProvenIsNeitherSameNorOther) {
    FolderIdentity known;
    known.volume.source = Platform::VolumeIdentity::Source::uuid;
    known.volume.id = QStringLiteral("uuid:1234-ABCD");
    known.volume.pathWithin = QStringLiteral("/DCIM");
    FolderIdentity share = known;
    share.volume.source = Platform::VolumeIdentity::Source::unknown;
    share.volume.id.clear();
    EXPECT_EQ(share.compare(known), Sameness::unknown);
    EXPECT_EQ(known.compare(share), Sameness::unknown);
    EXPECT_EQ(share.compare(share), Sameness::unknown);
    EXPECT_EQ(known.compare(known), Sameness::same);

    // An unknown volume survives the JSON round trip as unknown rather than being refused, while
    // an empty object or one without its "id" key is refused.
    const auto read = FolderIdentity::fromJson(share.toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->volume.known());
    EXPECT_FALSE(FolderIdentity::fromJson({}));
    QJsonObject noId = known.toJson();
    noId.remove(QStringLiteral("id"));
    EXPECT_FALSE(FolderIdentity::fromJson(noId));
}

} // namespace
