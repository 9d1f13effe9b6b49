#pragma once

#include "session_core/indexing/CaptureFolderWalk.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Platform {
class Logger;
}

namespace Tessery {

// The RAW files a comparison of the capture folder with the stored files found to
// write, by path relative to the capture folder.
struct CaptureFolderComparison {
    QStringList removed; // stored and not found
    QStringList added;   // found and not stored
    QStringList changed; // stored and found, to be read again
    // What the walk left out without looking (unreadable, too deep, a name that is not
    // UTF-8, the items of a folder read in part): the stored files there stay, and the
    // user is to be told.
    std::vector<Keelstone::CaptureFolderWalkError> skipped;
    // Every stored file would have been removed: the folder is empty (`emptyFolder`), a
    // drive's mount point without its drive, another disk at its path or a folder made
    // anew there (`noneOfTheStored`, when other files are there). Nothing is removed or
    // added, and the user is to be told.
    bool emptyFolder = false;
    bool noneOfTheStored = false;
    // Whether the walk left part of the folder unseen (see `skipped`), or all of it (it
    // could not be walked): what changed there is still owed.
    bool partlyUnseen() const { return unseen || !skipped.empty(); }
    bool unseen = false;
};

// Walks `captureFolder` (ending in "/") and compares its RAW files with the stored
// ones, whose sizes `storedSizes` reads once the walk is done. A stored file that the
// walk could not look for (see CaptureFolderFilter::isUnseen) is not removed; nothing
// changes when every stored file would be removed (see emptyFolder). With `changedFiles`, a
// stored file whose size changed, or which (or whose XMP sidecar or settings file) was
// written after `since`, is changed. Gives nullopt once `stopped` says so (asked now
// and then). Throws CaptureFolderWalkError when the folder cannot be walked, and what
// `storedSizes` throws. The walk looks at the disk through `fileSystem`.
std::optional<CaptureFolderComparison>
compareCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                     const std::function<QHash<QString, std::int64_t>()>& storedSizes,
                     const std::optional<QDateTime>& since, bool changedFiles,
                     const std::function<bool()>& stopped, const Platform::Logger& logger,
                     const Keelstone::WalkFileSystem& fileSystem = Keelstone::WalkFileSystem::system());

} // namespace Tessery
