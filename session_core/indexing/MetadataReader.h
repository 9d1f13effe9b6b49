#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/Progress.h"

#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// One pass that reads the RAW metadata of a set of capture files. Built inside a
// database access, read outside any transaction, saved in one write.
//
// Every constructor throws as requiredCaptureFolder() does when the settings hold no
// resolved capture folder, and the database's errors of its fetch. Constructors given
// a document URL load the settings relative to the folder that holds it.
class MetadataReader {
public:
    MetadataReader(const DocumentSettings& settings, std::vector<CaptureFile> captureFiles);
    // Every capture file; the capture folder is tested before the fetch.
    MetadataReader(const DocumentSettings& settings, Platform::Sql::Database& db);
    // Every capture file.
    MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL);
    MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL,
                   std::vector<CaptureFile> captureFiles);
    // The capture files of the shots.
    MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL,
                   const std::vector<Shot>& shots);

    const std::shared_ptr<Progress>& progress() const { return m_progress; }
    const QUrl& captureFolder() const { return m_captureFolder; }
    const std::vector<CaptureFile>& captureFiles() const { return m_captureFiles; }

    // Points `progress` at this pass's progress and reads every file's sources. A
    // file whose sources all read takes their values (absent ones clear its fields);
    // any other keeps all it had, with a log line. One record per record, in order.
    std::vector<CaptureFile> readMetadata(std::shared_ptr<Progress>& progress) const;

    // Writes the metadata columns back, in the caller's write transaction, into the
    // rows that still hold the same id and path. Rows deleted, replaced or renamed
    // since the read are left as they are; the shot assignment is never written.
    // Throws the database's errors.
    static void saveCaptureFiles(const std::vector<CaptureFile>& captureFiles, Platform::Sql::Database& db);

private:
    MetadataReader(std::optional<QUrl> captureFolder, std::vector<CaptureFile> captureFiles);

    std::shared_ptr<Progress> m_progress;
    QUrl m_captureFolder;
    std::vector<CaptureFile> m_captureFiles;
};

} // namespace Keelstone
