#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/Progress.h"

#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// What an index found of the files counted before it.
struct CountedBefore {
    std::size_t files = 0; // counted before the index
    std::size_t held = 0;  // found again, at their paths with their sizes
    std::size_t kept = 0;  // kept as they were, in folders the walk could not read
    std::size_t found = 0; // found by the walk
    // Of those it removes, the files in the test folder, which the walk leaves out: they
    // may well be on the disk still.
    std::size_t inTestFolder = 0;

    // Counted before, and neither found again nor kept: the index removes them. A file at
    // a counted path with another size is another file: its row goes, and it is added.
    std::size_t removed() const { return files - held - kept; }
    // Found, and not counted before as they are.
    std::size_t added() const { return found - held; }
};

// Rebuilds a document's capture files from the RAW files in its capture folder.
// Made for one run inside the caller's write transaction.
class CaptureFolderIndexer {
public:
    // Throws ActionError::missingDependency when the settings hold no resolved
    // capture folder, or CaptureFolderWalkError when the folder is set and there but
    // cannot be reached (see DocumentSettings::captureFolderUnresolved). The walk looks at
    // the disk through `fileSystem`, which outlives the indexer.
    explicit CaptureFolderIndexer(const DocumentSettings& settings,
                                  const WalkFileSystem& fileSystem = WalkFileSystem::system());

    const std::shared_ptr<Progress>& progress() const { return m_progress; }
    const QUrl& captureFolder() const { return m_captureFolder; }
    const std::optional<QString>& testFolderName() const { return m_testFolderName; }

    // Points `progress` at this run's progress and walks the capture folder: the new
    // capture files (no id, no metadata, unassigned) in walk order. Touches no
    // database. Throws CaptureFolderWalkError when the folder cannot be walked; the
    // unreadable folders inside it that were left out go to `skippedFolders`.
    std::vector<CaptureFile>
    scanCaptureFolder(std::shared_ptr<Progress>& progress,
                      std::vector<CaptureFolderWalkError>* skippedFolders = nullptr) const;

    // Replaces every row of captureFile by the files the walk finds, in one savepoint
    // of the caller's transaction; the rows go in while the walk goes on. The rows of
    // files counted in a folder the walk left out (one it could not read) stay as they
    // were, every column. A failed walk or insert throws and leaves the table as it was.
    // Returns the inserted values in walk order (without their ids), then the rows kept;
    // `before` says what became of the files counted before.
    std::vector<CaptureFile> indexCaptureFolder(Platform::Sql::Database& db,
                                                std::shared_ptr<Progress>& progress,
                                                std::vector<CaptureFolderWalkError>* skippedFolders = nullptr,
                                                CountedBefore* before = nullptr) const;

private:
    QString folderPath() const;
    // Logs and sets the progress's description; runs on any thread.
    void walk(const std::function<void(std::vector<WalkedFile>&&)>& consume,
              std::vector<CaptureFolderWalkError>* skippedFolders) const;

    std::shared_ptr<Progress> m_progress;
    QUrl m_captureFolder;
    std::optional<QString> m_testFolderName;
    const WalkFileSystem* m_fileSystem;
};

} // namespace Keelstone
