#include "session_core/indexing/CaptureFolderIndexer.h"

#include "platform/concurrency/AsyncChannel.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"
#include "platform/sql/Savepoint.h"
#include "platform/sql/Statement.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/RequiredCaptureFolder.h"

#include <QSet>
#include <cerrno>
#include <exception>
#include <sqlite3.h>
#include <thread>

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("CaptureFolderIndexer"));
    return instance;
}

// Ends a walk whose rows are no longer wanted.
struct WalkStopped {};

// Batches of a few thousand files: large enough to keep the hand-over cheap, small
// enough that the rows start going in at once.
constexpr std::size_t walkBatchSize = 2048;

CaptureFile newCaptureFile(WalkedFile&& file) {
    return CaptureFile(std::nullopt, std::move(file.path), file.fileSize, 0, ColorTag::none, std::nullopt);
}

} // namespace

CaptureFolderIndexer::CaptureFolderIndexer(const DocumentSettings& settings, const WalkFileSystem& fileSystem)
    : m_progress(Progress::make())
    , m_captureFolder(requiredCaptureFolder(settings))
    , m_testFolderName(settings.testFolderName)
    , m_fileSystem(&fileSystem) {}

QString CaptureFolderIndexer::folderPath() const {
    QString folder = m_captureFolder.toLocalFile();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

std::vector<CaptureFile>
CaptureFolderIndexer::scanCaptureFolder(std::shared_ptr<Progress>& progress,
                                        std::vector<CaptureFolderWalkError>* skippedFolders) const {
    progress = m_progress;
    std::vector<CaptureFile> files;
    walk(
        [&](std::vector<WalkedFile>&& walked) {
            for (WalkedFile& file : walked) {
                files.push_back(newCaptureFile(std::move(file)));
            }
        },
        skippedFolders);
    return files;
}

void CaptureFolderIndexer::walk(const std::function<void(std::vector<WalkedFile>&&)>& consume,
                                std::vector<CaptureFolderWalkError>* skippedFolders) const {
    const QString folder = folderPath();
    const QString folderName = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    m_progress->setDescription(QStringLiteral("Indexing Capture Folder"));
    logger().info("Searching folder '%s' for RAW files.", folderName);
    try {
        walkCaptureFolder(folder, m_testFolderName, logger(), walkBatchSize, consume, skippedFolders,
                          *m_fileSystem);
    } catch (const CaptureFolderWalkError& error) {
        if (error.relativePath().isEmpty()) {
            logger().error("Failed to initialize enumerator for %s.", folderName);
        } else {
            // The walk began: a folder inside failed it.
            logger().error("Failed to read the folder %s in %s: %s", error.relativePath(), folderName,
                           error.failureReason());
        }
        throw;
    }
}

std::vector<CaptureFile>
CaptureFolderIndexer::indexCaptureFolder(Platform::Sql::Database& db, std::shared_ptr<Progress>& progress,
                                         std::vector<CaptureFolderWalkError>* skippedFolders,
                                         CountedBefore* before) const {
    progress = m_progress;
    Platform::Sql::Savepoint savepoint(db, QStringLiteral("indexCaptureFolder"));
    // What was counted: the files of a folder the walk cannot read stay counted.
    const QHash<QString, std::int64_t> counted = storedFileSizes(db);
    std::vector<CaptureFolderWalkError> skipped;
    deleteAllCaptureFiles(db);
    // Under the table's clause for a path that is there already (REPLACE) and its
    // foreign keys, every insert keeps a statement journal. On a WAL document that
    // journal lies in memory behind the savepoint's, and each release finds its start
    // by walking the savepoint's from the beginning: the index took the square of the
    // table's size. The table was just emptied and the walk yields each path once, so
    // the rows go in under ABORT, which needs no statement journal; a path that does
    // come twice goes in again under the table's clause and replaces the older row.
    const auto insert = db.makeStatement(captureFileInsertSQL(CaptureFileConflict::abort));
    std::unique_ptr<Platform::Sql::Statement> replacingInsert;
    // A new file differs from every other only in its path and size (the first two
    // columns): the rest is encoded once.
    const std::vector<Platform::Sql::DatabaseValue> prototype =
        captureFileInsertArguments(newCaptureFile(WalkedFile{}));

    // The walk runs on a thread of its own and hands its files over in batches, so
    // the rows go in while it goes on. A failed walk or insert throws here, and the
    // savepoint takes every row back: the table stays as it was.
    Platform::AsyncChannel<std::vector<WalkedFile>> batches;
    std::exception_ptr walkError;
    std::jthread walker([&] {
        try {
            walk(
                [&](std::vector<WalkedFile>&& batch) {
                    if (!batches.send(std::move(batch))) {
                        throw WalkStopped();
                    }
                },
                &skipped);
        } catch (const WalkStopped&) {
        } catch (...) {
            walkError = std::current_exception();
        }
        batches.close();
    });
    std::vector<CaptureFile> files;
    const auto insertFile = [&](WalkedFile&& walked) {
        std::vector<Platform::Sql::DatabaseValue> row = prototype;
        row[0] = Platform::Sql::DatabaseValue(walked.path);
        row[1] = Platform::Sql::DatabaseValue(walked.fileSize);
        const Platform::Sql::StatementArguments arguments(std::move(row));
        try {
            insert->execute(arguments);
        } catch (const Platform::Sql::DatabaseError& error) {
            if (error.extendedResultCode() != SQLITE_CONSTRAINT_UNIQUE) {
                throw;
            }
            if (!replacingInsert) {
                replacingInsert = db.makeStatement(captureFileInsertSQL(CaptureFileConflict::tableClause));
            }
            replacingInsert->execute(arguments);
        }
        files.push_back(newCaptureFile(std::move(walked)));
    };
    CountedBefore outcome;
    outcome.files = static_cast<std::size_t>(counted.size());
    try {
        while (auto batch = batches.next()) {
            for (WalkedFile& walked : *batch) {
                const auto known = counted.constFind(walked.path);
                if (known != counted.constEnd() && *known == walked.fileSize) {
                    ++outcome.held;
                }
                insertFile(std::move(walked));
            }
        }
    } catch (...) {
        batches.cancel();
        throw;
    }
    walker.join();
    if (walkError) {
        std::rethrow_exception(walkError);
    }
    if (!skipped.empty() && !counted.isEmpty()) {
        CaptureFolderFilter unread(m_testFolderName);
        for (const CaptureFolderWalkError& item : skipped) {
            if (item.isReadInPart()) {
                for (const QString& path : item.unreadItems()) {
                    unread.noteUnreadable(path);
                }
            } else if (item.isFolder()) {
                unread.noteUnreadable(item.relativePath());
            }
        }
        QSet<QString> found;
        for (const CaptureFile& file : files) {
            found.insert(file.path);
        }
        for (auto file = counted.constBegin(); file != counted.constEnd(); ++file) {
            if (!found.contains(file.key()) && CaptureFolderFilter::isUnseen(unread.path(file.key()))) {
                insertFile(WalkedFile{file.key(), file.value(), 0});
                ++outcome.kept;
            }
        }
        if (outcome.kept > 0) {
            logger().info("Kept %ld files counted in folders that could not be read.",
                          static_cast<long>(outcome.kept));
        }
    }
    if (skippedFolders) {
        skippedFolders->insert(skippedFolders->end(), skipped.begin(), skipped.end());
    }
    if (before) {
        *before = outcome;
    }
    savepoint.release();
    logger().info("Added %ld files to the database.", static_cast<long>(files.size()));
    return files;
}

} // namespace Keelstone
