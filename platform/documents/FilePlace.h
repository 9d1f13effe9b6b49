#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Platform {

// The folder that holds a document's file, by device and inode, as the document read
// or last wrote it: another folder at the same path (the bare mount point a removed
// disk leaves behind, a folder renamed away and made anew, a symbolic link pointed
// elsewhere) is another place, where a save would write a new file beside nothing
// rather than update the document.
struct FilePlace {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    // How the place of a file differs from the one recorded for it.
    enum class Change {
        none,
        // The folder is the same; the file is no longer in it.
        fileGone,
        // Another folder of the same disk stands at the folder's path.
        folderReplaced,
        // The folder's path leads to another disk (or to the folder a disk was mounted on).
        diskReplaced,
        // Nothing stands at the folder's path.
        folderGone,
    };

    // The folder that holds the file `path` names, every symbolic link followed (the
    // links of the name too, also one to a file that is gone); none when that folder
    // is not there.
    static std::optional<FilePlace> of(const QString& path);
    // The file a save of `path` writes: `path` absolute, each symbolic link of its name
    // followed, also to a file that is gone.
    static QString resolvedFile(const QString& path);
    // How the place of `path` now differs from `recorded`; a file with no place recorded
    // is only asked whether it is still there.
    static Change changeOf(const QString& path, const std::optional<FilePlace>& recorded);

    friend bool operator==(const FilePlace&, const FilePlace&) = default;
};

} // namespace Platform
