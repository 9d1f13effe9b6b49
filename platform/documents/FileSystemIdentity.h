#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Platform {

// Which file system (which disk) a file lives on, told apart from another one mounted at
// the same path later: two cards with the same label mount at the same place. The
// volume's UUID where the system lists it, else statfs's file-system id (made from the
// UUID on most disk file systems), else the device number.
struct FileSystemIdentity {
    QString uuid;
    std::uint64_t fsid = 0;
    std::uint64_t device = 0;
    // For the user: the volume's label and the folder it was mounted at, where known.
    QString label;
    QString mountPoint;

    // The file system of the item at `path` (symbolic links followed); none when nothing
    // is there.
    static std::optional<FileSystemIdentity> of(const QString& path);

    // Whether the two are one file system, by the strongest mark both carry.
    bool sameAs(const FileSystemIdentity& other) const;
    // Whether this is the disk beneath `disk`'s mount point: what is at its paths while
    // `disk` is away (an empty mount point, or what was written there meanwhile).
    bool holdsMountPointOf(const FileSystemIdentity& disk) const;
    // The disk as the user knows it: its label, else the folder it was mounted at; empty
    // when nothing is known of it.
    QString displayName() const;
    // ", " and the name of `disk` to follow a mention of it in a sentence, or nothing
    // when it has none.
    static QString named(const std::optional<FileSystemIdentity>& disk);

    // A stored form, and the identity read back from it (none when it is not one).
    QString text() const;
    static std::optional<FileSystemIdentity> fromText(const QString& text);

    friend bool operator==(const FileSystemIdentity&, const FileSystemIdentity&) = default;
};

} // namespace Platform
