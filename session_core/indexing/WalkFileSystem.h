#pragma once

#include <QString>
#include <sys/stat.h>

namespace Keelstone {

// The calls through which the capture-folder walk looks at the disk: opening a folder
// inside another and looking at an item. The disk's own answers come from system(); a
// test stands in for a disk or a network share that fails chosen items. Each call is
// given the item's folder as the walk knows it, relative to the capture folder ("" or
// ending in "/"), beside the name it passes to the system.
class WalkFileSystem {
public:
    virtual ~WalkFileSystem() = default;

    // Opens the folder `name` inside the open folder `parent` without following a link,
    // as openat(2) does: a descriptor the caller owns, or -1 with errno set.
    virtual int openFolder(int parent, const QString& folder, const char* name) const;
    // Looks at `name` inside the open folder `parent` without following a link, as
    // fstatat(2) does: 0, or -1 with errno set. The walk looks at "." of a folder to know
    // whether anything in it can be looked at.
    virtual int status(int parent, const QString& folder, const char* name, struct stat& result) const;

    static const WalkFileSystem& system();
};

} // namespace Keelstone
