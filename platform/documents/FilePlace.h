#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Platform {

// Where a document's file is, as the document read or last wrote it: the folder that
// holds it, by its disk's own identity and by device and inode, and the file its path
// led to. Another folder at the same path (the bare mount point a removed disk leaves
// behind, another disk mounted there, a folder renamed away and made anew, a symbolic
// link pointed elsewhere) is another place, where a save would write a new file beside
// nothing, or over a copy, rather than update the document; a link put at the file's
// path since leads to another file, which a save would write over.
struct FilePlace {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The path, each symbolic link of its name followed (resolvedFile()).
    QString file;
    // The folder by its disk's identity, where the disk tells one: a device number is
    // given anew at each connection, and an inode number means nothing on another disk.
    std::optional<FolderIdentity> folder;

    // How the place of a file differs from the one recorded for it.
    enum class Change {
        none,
        // The folder is the same; the file is no longer in it.
        fileGone,
        // Another folder of the same disk stands at the folder's path.
        folderReplaced,
        // The folder's path leads to another disk (or to the folder a disk was mounted on)
        // that holds no file of the document's name.
        diskReplaced,
        // The folder's path leads to another disk that holds a file of the document's
        // name: another copy, whatever its inode number, size and time.
        onAnotherDisk,
        // Nothing stands at the folder's path.
        folderGone,
        // The path is now a symbolic link to another file, or no longer the link it was.
        linkedElsewhere,
    };

    // The place of the file `path` names, every symbolic link followed (the links of the
    // name too, also one to a file that is gone); none when its folder is not there.
    // Reads the mount table and may probe the disk.
    static std::optional<FilePlace> of(const QString& path) EXCLUDES(Platform::mainThread);
    // The file a save of `path` writes: `path` absolute, each symbolic link of its name
    // followed, also to a file that is gone.
    static QString resolvedFile(const QString& path);
    // How the place of `path` now differs from `recorded`; a file with no place recorded
    // is only asked whether it is still there. Reads the disk as of() does.
    static Change changeOf(const QString& path, const std::optional<FilePlace>& recorded)
        EXCLUDES(Platform::mainThread);
    // Whether the files `first` and `second` name (links followed) are in one folder now,
    // by device and inode.
    static bool sameFolderNow(const QString& first, const QString& second);

    // The same folder, by device and inode.
    bool sameFolder(const FilePlace& other) const { return device == other.device && inode == other.inode; }
};

} // namespace Platform
