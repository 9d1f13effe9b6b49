/*
 * Reads the RAW metadata of a set of capture files and writes it back. The constructors resolve
 * the document's settings, require a capture folder and fetch the files to read. readMetadata then
 * reads each file's sidecars on worker threads into a copy of the list, leaving the stored list
 * unchanged. saveCaptureFiles writes that copy's metadata columns into the rows that still match
 * it. Reading uses no database, so it can run between the fetch and the save.
 */
#include "session_core/indexing/MetadataReader.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/ParallelChunks.h"
#include "session_core/indexing/ProgressThrottle.h"
#include "session_core/indexing/RequiredCaptureFolder.h"

#include <QFileInfo>

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("MetadataReader"));
    return instance;
}

// The settings resolve against the folder holding the document, so "/Shoots/A.shotlist" gives the
// folder "/Shoots"; without a document URL there is no base.
std::optional<QUrl> baseURL(const std::optional<QUrl>& documentURL) {
    if (!documentURL) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QFileInfo(documentURL->toLocalFile()).absolutePath());
}

std::vector<CaptureFile> fetchAll(Platform::Sql::Database& db) {
    return Platform::Sql::fetchAll<CaptureFile>(db, QStringLiteral("SELECT * FROM captureFile"));
}

// Each shot's id is bound to its own placeholder, so two shots give "shotlistId IN (?,?)" with no
// id written into the SQL text.
std::vector<CaptureFile> fetchFiles(Platform::Sql::Database& db, const std::vector<Shot>& shots) {
    QStringList placeholders;
    Platform::Sql::StatementArguments arguments;
    for (const Shot& shot : shots) {
        placeholders << QStringLiteral("?");
        arguments.append(shot.id);
    }
    return Platform::Sql::fetchAll<CaptureFile>(
        db, QStringLiteral("SELECT * FROM captureFile WHERE shotlistId IN (%1)").arg(placeholders.join(u',')),
        arguments);
}

// An absent folder becomes the missing-capture-folder dependency error, so no reader is ever built
// without a folder to read from.
QUrl requireCaptureFolder(const std::optional<QUrl>& folder) {
    if (!folder) {
        throw ActionError::missingDependency(ActionError::missingCaptureFolder);
    }
    return *folder;
}

} // namespace

MetadataReader::MetadataReader(std::optional<QUrl> captureFolder, std::vector<CaptureFile> captureFiles)
    : m_progress(Progress::make())
    , m_captureFolder(requireCaptureFolder(captureFolder))
    , m_captureFiles(std::move(captureFiles)) {}

MetadataReader::MetadataReader(const DocumentSettings& settings, std::vector<CaptureFile> captureFiles)
    : MetadataReader(requiredCaptureFolder(settings), std::move(captureFiles)) {}

// Without a capture folder an empty list is passed and the delegated constructor throws, so a
// document lacking a folder never reads the table.
MetadataReader::MetadataReader(const DocumentSettings& settings, Platform::Sql::Database& db)
    : MetadataReader(settings, settings.captureFolder ? fetchAll(db) : std::vector<CaptureFile>()) {}

// Each document-URL constructor resolves the settings against the document's folder through
// baseURL, then delegates to the settings constructor.
MetadataReader::MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL)
    : MetadataReader(DocumentSettings::find(db, baseURL(documentURL)), fetchAll(db)) {}

MetadataReader::MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL,
                               std::vector<CaptureFile> captureFiles)
    : MetadataReader(DocumentSettings::find(db, baseURL(documentURL)), std::move(captureFiles)) {}

MetadataReader::MetadataReader(Platform::Sql::Database& db, const std::optional<QUrl>& documentURL,
                               const std::vector<Shot>& shots)
    : MetadataReader(DocumentSettings::find(db, baseURL(documentURL)), fetchFiles(db, shots)) {}

std::vector<CaptureFile> MetadataReader::readMetadata(std::shared_ptr<Progress>& progress) const {
    progress = m_progress;
    m_progress->setDescription(QStringLiteral("Reading Metadata"));
    m_progress->setTotalUnitCount(static_cast<std::int64_t>(m_captureFiles.size()));
    logger().notice("Reading the metadata of %ld files.", static_cast<long>(m_captureFiles.size()));
    // A trailing slash is added once so relative paths append directly: "/Shoot/Capture" becomes
    // "/Shoot/Capture/", and the path "Day1/A.IIQ" then gives "/Shoot/Capture/Day1/A.IIQ".
    QString folder = m_captureFolder.toLocalFile();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    // Each file is read on its own: a pool of readers takes the list in chunks, and
    // each result goes to the file's own place, so the order is the list's.
    std::vector<CaptureFile> result = m_captureFiles;
    const unsigned threads = workerThreadCount();
    // One cache per thread, indexed by the thread number each callback receives, so no cache is
    // shared between threads and none needs a lock.
    std::vector<SettingsFolderCache> settingsFolders(threads);
    ProgressThrottle throttle(m_progress);
    // Small chunks keep the threads busy to the end; consecutive files mostly share a
    // folder, so each thread's folder cache still lists few folders twice.
    forEachChunk(result.size(), 16, threads, [&](unsigned thread, std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index) {
            CaptureFile& file = result[index];
            CaptureOneMetadata metadata(QUrl::fromLocalFile(folder + file.path));
            // updateMetadata runs only after readSidecars returns, so a file with a failing source
            // keeps its old values; the error is logged and the loop goes on to the next file.
            try {
                readSidecars(metadata, &settingsFolders[thread]);
                file.updateMetadata(metadata);
            } catch (const std::exception& error) {
                logger().error("Error reading metadata from %{public}s, with error: %{public}s",
                               file.lastPathComponent(), Platform::describe(error));
            }
        }
        // Progress advances once per chunk by its number of files, naming the chunk's last file.
        throttle.completed(static_cast<std::int64_t>(end - begin), result[end - 1].lastPathComponent());
    });
    // The list's last file is named, or nothing when the list is empty and no chunk ran.
    throttle.finish(result.empty() ? QString() : result.back().lastPathComponent());
    return result;
}

void MetadataReader::saveCaptureFiles(const std::vector<CaptureFile>& captureFiles,
                                      Platform::Sql::Database& db) {
    // The SET list comes from the metadata columns alone, and both statements are prepared once
    // before the loop and reused for every file.
    const QStringList& columns = captureFileMetadataColumns();
    QStringList assignments;
    for (const QString& column : columns) {
        assignments << column + QStringLiteral(" = ?");
    }
    const auto update = db.makeStatement(QStringLiteral("UPDATE captureFile SET %1 WHERE id = ? AND path = ?")
                                             .arg(assignments.join(QStringLiteral(", "))));
    const auto updateByPath = db.makeStatement(QStringLiteral("UPDATE captureFile SET %1 WHERE path = ?")
                                                   .arg(assignments.join(QStringLiteral(", "))));
    long missing = 0;
    for (const CaptureFile& file : captureFiles) {
        const Platform::Sql::PersistenceContainer values = Platform::Sql::encodedValues(file);
        Platform::Sql::StatementArguments arguments;
        for (const QString& column : columns) {
            // A column missing from the encoded values still gets a default DatabaseValue, keeping
            // the arguments aligned with the placeholders.
            arguments.append(values.value(column).value_or(Platform::Sql::DatabaseValue()));
        }
        // A record without an id never came from the table: it only fills the row
        // that holds its path, if any.
        if (file.id) {
            arguments.append(*file.id);
            arguments.append(file.path);
            update->execute(arguments);
        } else {
            arguments.append(file.path);
            updateByPath->execute(arguments);
        }
        // changesCount tells how many rows the last update touched; zero means no row still holds
        // that id and path, which is counted and logged, not thrown.
        if (db.changesCount() == 0) {
            ++missing;
        }
    }
    if (missing > 0) {
        logger().info("Skipped %ld files whose rows changed while their metadata was read.", missing);
    }
}

} // namespace Keelstone
