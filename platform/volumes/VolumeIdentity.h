#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace Platform {

// The file system a path lies on, known by what the file system says of itself (its
// UUID) rather than by where it is mounted: another card at the same mount point, or
// the bare mount point a removed disk leaves behind, is another volume.
struct VolumeIdentity {
    enum class Source {
        // The file system's own UUID, read from its superblock or udev's record of it.
        uuid,
        // The kernel's file-system id with the device number: good for as long as the disk
        // stays connected, not across a reconnection.
        fsid,
        // Nothing trustworthy: FUSE, a network share, a file system without an id.
        unknown,
    };

    Source source = Source::unknown;
    // "uuid:<UUID>" or "fsid:<hex>@<major>:<minor>"; empty when unknown.
    QString id;
    // As the kernel names it: "ext4", "vfat", "fuse.bindfs", …
    QString fileSystemType;
    // Where the file system is mounted now.
    QString mountPoint;
    // The path's place inside the file system, from its root ("/DCIM/100").
    QString pathWithin;
    // Whether the file system keeps a file's inode number across mounts (ext4, XFS,
    // btrfs, …); FAT and exFAT make them up at each mount.
    bool keepsInodes = false;

    bool known() const { return source != Source::unknown; }
    // Both known and the same id: anything else is not proven the same.
    bool sameAs(const VolumeIdentity& other) const;

    // The file system that holds `path` (symbolic links followed); none when nothing is
    // there. Reads the mount table and may probe the disk: never on the main thread. A
    // disk is probed at most once per mount.
    static std::optional<VolumeIdentity> of(const QString& path);
};

// A folder (or file) known by its volume and by what that volume keeps of it: its inode
// where inode numbers outlive a mount, else its path within the file system.
struct FolderIdentity {
    VolumeIdentity volume;
    std::uint64_t inode = 0;

    enum class Sameness {
        same,
        // Proven another: another known volume, or another folder of the same one.
        other,
        // Either volume is unknown: nothing can be proven.
        unknown,
    };

    // Never on the main thread (as VolumeIdentity::of).
    static std::optional<FolderIdentity> of(const QString& path);
    // How this folder stands to `recorded`.
    Sameness compare(const FolderIdentity& recorded) const;

    QJsonObject toJson() const;
    // None when `object` does not hold an identity written by toJson().
    static std::optional<FolderIdentity> fromJson(const QJsonObject& object);
};

} // namespace Platform
