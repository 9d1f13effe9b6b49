#include "session_core/indexing/CaptureFolderIndexer.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/Savepoint.h"

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("CaptureFolderIndexer"));
    return instance;
}

} // namespace

CaptureFolderIndexer::CaptureFolderIndexer(const DocumentSettings& settings)
    : m_progress(Progress::make())
    , m_testFolderName(settings.testFolderName) {
    if (!settings.captureFolder) {
        throw ActionError::missingDependency(ActionError::missingCaptureFolder);
    }
    m_captureFolder = *settings.captureFolder;
}

std::vector<CaptureFile>
CaptureFolderIndexer::scanCaptureFolder(std::shared_ptr<Progress>& progress,
                                        std::vector<CaptureFolderWalkError>* skippedFolders) const {
    progress = m_progress;
    QString folder = m_captureFolder.toLocalFile();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    const QString folderName = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    logger().info("Searching folder '%s' for RAW files.", folderName);
    m_progress->setDescription(QStringLiteral("Indexing Capture Folder"));
    std::vector<WalkedFile> walked;
    try {
        walked = walkCaptureFolder(folder, m_testFolderName, logger(), skippedFolders);
    } catch (const CaptureFolderWalkError& error) {
        logger().error("Failed to initialize enumerator for %s.", folderName);
        throw;
    }
    std::vector<CaptureFile> files;
    files.reserve(walked.size());
    for (WalkedFile& file : walked) {
        files.emplace_back(std::nullopt, std::move(file.path), file.fileSize, 0, ColorTag::none,
                           std::nullopt);
    }
    return files;
}

std::vector<CaptureFile>
CaptureFolderIndexer::indexCaptureFolder(Platform::Sql::Database& db, std::shared_ptr<Progress>& progress,
                                         std::vector<CaptureFolderWalkError>* skippedFolders) const {
    // Walk before deleting: a walk that fails must leave the table untouched.
    std::vector<CaptureFile> files = scanCaptureFolder(progress, skippedFolders);
    Savepoint savepoint(db, QStringLiteral("indexCaptureFolder"));
    db.execute(QStringLiteral("DELETE FROM captureFile"));
    // Every column but the id, which the database chooses; one statement for all rows.
    static const QStringList columns{QStringLiteral("path"),
                                     QStringLiteral("fileSize"),
                                     QStringLiteral("starRating"),
                                     QStringLiteral("colorTag"),
                                     QStringLiteral("exposureDate"),
                                     QStringLiteral("exposureAperture"),
                                     QStringLiteral("exposureShutterSpeed"),
                                     QStringLiteral("metadataSource"),
                                     QStringLiteral("exposureISO"),
                                     QStringLiteral("shotlistId")};
    const auto insert = db.makeStatement(
        QStringLiteral("INSERT INTO captureFile (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const CaptureFile& file : files) {
        const Platform::Sql::PersistenceContainer values = Platform::Sql::encodedValues(file);
        Platform::Sql::StatementArguments arguments;
        for (const QString& column : columns) {
            arguments.append(values.value(column).value_or(Platform::Sql::DatabaseValue()));
        }
        insert->execute(arguments);
    }
    savepoint.release();
    logger().info("Added %ld files to the database.", static_cast<long>(files.size()));
    return files;
}

} // namespace Keelstone
