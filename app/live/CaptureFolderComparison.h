#pragma once

#include "session_core/indexing/CaptureFolderWalk.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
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
// write, by path relative to the capture folder. It never finds a stored file to remove:
// a file goes only when its removal is seen while the folder is watched, or when the
// user counts the folder anew.
struct CaptureFolderComparison {
    QStringList added; // found and not stored
    // Stored and to be read again: found with another size, or written since.
    QStringList changed;
    // What the walk left out without looking (unreadable, too deep, a name that is not
    // UTF-8, the items of a folder read in part): the stored files there stay, and the
    // user is to be told.
    std::vector<Keelstone::CaptureFolderWalkError> skipped;
    // How many files were stored, and whether the folder holds none of them (none found
    // at its path with its size, though the walk looked where they were): then it is not
    // the folder they were counted in (another disk or card at its path, the bare mount
    // point of a drive that is away, a folder made anew there), and nothing is added or
    // read again.
    std::size_t stored = 0;
    bool holdsNoneOfTheStored = false;
    // Stored files the walk looked for and did not find at their paths (removed, moved or
    // renamed unseen): they stay stored, and the user is to be told. None when the folder
    // holds none of the stored files.
    std::size_t missing = 0;
    // The RAW files found that are not stored, whether added or not.
    std::size_t notStored = 0;
    // Whether the walk left part of the folder unseen (see `skipped`), or all of it (it
    // could not be walked): what changed there is still owed.
    bool partlyUnseen() const { return unseen || !skipped.empty(); }
    bool unseen = false;
    // It would add or read again, but is not proven the folder the stored files were
    // counted in (see FolderCheck::notProven): nothing is added or read again, and these
    // say how much would be.
    bool notProven = false;
    bool identityUnknown = false;
    std::size_t wouldAdd = 0;
    std::size_t wouldChange = 0;
};

// The stored files a comparison is made with: their paths and sizes, and those of them
// that are no evidence of the folder (counted as they arrived while it was taken for
// another one): looked for, never taken as a sign that it holds the files counted in it.
struct StoredFiles {
    QHash<QString, std::int64_t> sizes;
    QSet<QString> noEvidence;
    // The exposure dates the rows of `paths` hold, of those that hold one and are
    // evidence; read for the few files a comparison reads again. Without it, a file at its
    // path with its size is the one stored.
    std::function<QHash<QString, QDateTime>(const QStringList& paths)> exposureDates;
};

// Walks `captureFolder` (ending in "/") and compares its RAW files with the stored
// ones, whose sizes `storedSizes` reads once the walk is done: a file is stored when a
// row has its path and its size. Nothing is added or changed when the folder holds none
// of the stored files (see holdsNoneOfTheStored): none of them at its path with its size,
// and not every one at its path either (files rewritten in place leave their folder the
// one they were counted in); or, where the rows hold exposure dates, the files found at
// their paths with their sizes are other captures: of a few of them read (those written
// since first, the files whose rows a catch-up would change), none has its row's exposure
// date and some another one (one camera model writes uncompressed RAW files of one size,
// so another card holds files of the same names and sizes). With `changedFiles`, a file at a stored path with
// another size is changed, and so is a stored file which (or whose XMP sidecar or settings file) was written
// or put in place after `since`. Gives nullopt once `stopped` says so (asked now and then). Throws
// CaptureFolderWalkError when the folder cannot be walked, and what `storedSizes` throws. The walk looks at
// the disk through `fileSystem`.
std::optional<CaptureFolderComparison>
compareCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                     const std::function<StoredFiles()>& storedFiles, const std::optional<QDateTime>& since,
                     bool changedFiles, const std::function<bool()>& stopped, const Platform::Logger& logger,
                     const Keelstone::WalkFileSystem& fileSystem = Keelstone::WalkFileSystem::system());
// The same, every stored file evidence.
std::optional<CaptureFolderComparison>
compareCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                     const std::function<QHash<QString, std::int64_t>()>& storedSizes,
                     const std::optional<QDateTime>& since, bool changedFiles,
                     const std::function<bool()>& stopped, const Platform::Logger& logger,
                     const Keelstone::WalkFileSystem& fileSystem = Keelstone::WalkFileSystem::system());

} // namespace Tessery
