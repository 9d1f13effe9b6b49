#pragma once

#include "platform/core/Error.h"
#include "session_core/indexing/CaptureFolderFilter.h"
#include "session_core/indexing/WalkFileSystem.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Platform {
class Logger;
}

namespace Keelstone {

// A RAW file found in the capture folder.
struct WalkedFile {
    QString path; // relative to the capture folder, components joined by "/"
    std::int64_t fileSize = 0;
    // The last modification, in nanoseconds since the epoch: from the same status as
    // the size, so comparing a folder with stored files costs no second look.
    std::int64_t modified = 0;
    // The last change of its status (ctime), the same way: a file put in place by a copy
    // that keeps times, or by a move, keeps its modification time but not this.
    std::int64_t statusChanged = 0;

    friend bool operator==(const WalkedFile&, const WalkedFile&) = default;
};

// The capture folder, or a folder inside it, could not be enumerated; or an item
// inside it was left out for its name; or a folder was read without some of its items.
class CaptureFolderWalkError : public Platform::Error {
public:
    CaptureFolderWalkError(QString folder, int code);
    // A folder more than maximumCaptureFolderNesting levels below the capture folder (code 0).
    static CaptureFolderWalkError nestedTooDeep(QString folder);
    // A RAW file, or a folder, whose name is not valid UTF-8 (code EILSEQ): a path that
    // holds it could not be stored and opened again.
    static CaptureFolderWalkError nameNotUtf8(QString item, bool isFolder);
    // A folder whose other items were read, but where the items at `unreadItems` (paths
    // relative to the capture folder) were listed and could not be looked at, the first
    // for `code`.
    static CaptureFolderWalkError readInPart(QString folder, int code, QStringList unreadItems);

    // The whole path of the item, as the user is shown it.
    const QString& folder() const { return m_folder; }
    int code() const { return m_code; }
    bool isFolder() const { return m_isFolder; }
    // Whether the walk read the folder without the items it could not look at, rather
    // than leaving it out.
    bool isReadInPart() const { return !m_unreadItems.isEmpty(); }
    const QStringList& unreadItems() const { return m_unreadItems; }
    // The item's path relative to the capture folder, when the walk left it out or
    // failed in a folder inside it; empty for the capture folder itself.
    const QString& relativePath() const { return m_relativePath; }
    void setRelativePath(QString path) { m_relativePath = std::move(path); }

    QString description() const override;
    QString failureReason() const override;

private:
    QString m_folder;
    int m_code;
    QString m_reason; // instead of the system's text for the code
    bool m_isFolder = true;
    QString m_relativePath;
    QStringList m_unreadItems;
};

// Walks `captureFolder` depth first in the order the file system yields entries and
// returns its RAW files. What CaptureFolderFilter leaves out is skipped: hidden items
// (names beginning with "."), the subtrees of folders named "CaptureOne" and of
// folders named `testFolderName` (canonically equivalent names match), at any depth.
// Symbolic links are neither followed nor indexed. An item removed while the walk runs
// is logged and skipped.
//
// A folder inside the capture folder that cannot be opened or read for any reason (the
// user may not read it, as another user's folder or "lost+found"; a dead network mount;
// an I/O error), that cannot be looked into (a folder of mode 0644, as `chmod -R 644`
// leaves a copied card: every name listed, nothing in it seen), or that lies more than
// maximumCaptureFolderNesting folders deep, and a RAW file or folder whose name is not
// valid UTF-8, is logged, left out and added to `skippedFolders` when given.
// An item that is listed but cannot be looked at for another reason than its absence
// (an I/O error or a stale handle on a network share) is logged and skipped, and the
// walk goes on; its folder, the capture folder too, is added to `skippedFolders` as read
// in part, naming the item.
// Throws CaptureFolderWalkError when the capture folder itself cannot be opened, read
// or looked into, so that a failed walk never passes for an empty folder. `fileSystem`
// answers the walk's looks at the disk.
std::vector<WalkedFile> walkCaptureFolder(const QString& captureFolder,
                                          const std::optional<QString>& testFolderName,
                                          const Platform::Logger& logger,
                                          std::vector<CaptureFolderWalkError>* skippedFolders = nullptr,
                                          const WalkFileSystem& fileSystem = WalkFileSystem::system());

// Which walk left them out: Index Capture Folder's, or the comparison of the folder with
// the stored files that catches up after opening or lost events.
enum class SkippedBy { index, catchUp };

// What the user is told about the folders (and files) a walk left out.
QString skippedFoldersMessage(const std::vector<CaptureFolderWalkError>& skippedFolders,
                              SkippedBy walk = SkippedBy::index);

// The same walk, handing the files to `consume` in walk order as it finds them, in
// batches of `batchSize` (the last one smaller), so that a consumer on another thread
// can work while the walk goes on. Throws as above (batches handed on before stay
// handed on); an exception from `consume` ends the walk and passes through.
void walkCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                       const Platform::Logger& logger, std::size_t batchSize,
                       const std::function<void(std::vector<WalkedFile>&&)>& consume,
                       std::vector<CaptureFolderWalkError>* skippedFolders = nullptr,
                       const WalkFileSystem& fileSystem = WalkFileSystem::system());

} // namespace Keelstone
