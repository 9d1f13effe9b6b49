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
#include <iterator>
#include <optional>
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

// The files counted before that the walk did not find because it could not read them:
// in a folder it left out, or listed and not looked at.
QStringList countedUnread(const QHash<QString, std::int64_t>& counted, const std::vector<CaptureFile>& found,
                          const std::vector<CaptureFolderWalkError>& skipped,
                          const std::optional<QString>& testFolderName) {
    QStringList unreadFiles;
    if (skipped.empty() || counted.isEmpty()) {
        return unreadFiles;
    }
    CaptureFolderFilter unread(testFolderName);
    for (const CaptureFolderWalkError& item : skipped) {
        if (item.isReadInPart()) {
            for (const QString& path : item.unreadItems()) {
                unread.noteUnreadable(path);
            }
        } else if (item.isFolder()) {
            unread.noteUnreadable(item.relativePath());
        }
    }
    QSet<QString> paths;
    for (const CaptureFile& file : found) {
        paths.insert(file.path);
    }
    for (auto file = counted.constBegin(); file != counted.constEnd(); ++file) {
        if (!paths.contains(file.key()) && CaptureFolderFilter::isUnseen(unread.path(file.key()))) {
            unreadFiles << file.key();
        }
    }
    return unreadFiles;
}

// How many of the `counted` files the walk did not find lie in the test folder, which it
// leaves out.
std::size_t countedInTestFolder(const QHash<QString, std::int64_t>& counted,
                                const std::vector<CaptureFile>& found, const QString& testFolderName) {
    const CaptureFolderFilter filter(testFolderName);
    QSet<QString> paths;
    paths.reserve(static_cast<qsizetype>(found.size()));
    for (const CaptureFile& file : found) {
        paths.insert(file.path);
    }
    std::size_t inTestFolder = 0;
    for (auto file = counted.constBegin(); file != counted.constEnd(); ++file) {
        if (!paths.contains(file.key()) &&
            filter.path(file.key()) == CaptureFolderFilter::Verdict::testFolder) {
            ++inTestFolder;
        }
    }
    return inTestFolder;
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
    const auto insertRow = [&](const QString& path, std::int64_t fileSize) {
        std::vector<Platform::Sql::DatabaseValue> row = prototype;
        row[0] = Platform::Sql::DatabaseValue(path);
        row[1] = Platform::Sql::DatabaseValue(fileSize);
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
                insertRow(walked.path, walked.fileSize);
                files.push_back(newCaptureFile(std::move(walked)));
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
    outcome.found = files.size();
    if (m_testFolderName && outcome.files > outcome.held) {
        outcome.inTestFolder = countedInTestFolder(counted, files, *m_testFolderName);
    }
    const QStringList unread = countedUnread(counted, files, skipped, m_testFolderName);
    if (!unread.isEmpty()) {
        // What the index cannot see it leaves as it was: the rows go back, and those of
        // the files it could not read stay, every column (metadata, shot, id), with the
        // walk's files beside them. Rare enough that the walk's rows go in twice.
        savepoint.rollBack();
        std::vector<CaptureFile> kept;
        for (const QString& path : unread) {
            if (std::optional<CaptureFile> row = captureFileAt(db, path)) {
                kept.push_back(std::move(*row));
            }
        }
        deleteAllCaptureFiles(db);
        const auto keep = db.makeStatement(captureFileRestoreSQL());
        for (const CaptureFile& row : kept) {
            std::vector<Platform::Sql::DatabaseValue> arguments{Platform::Sql::DatabaseValue(*row.id)};
            std::vector<Platform::Sql::DatabaseValue> columns = captureFileInsertArguments(row);
            arguments.insert(arguments.end(), std::make_move_iterator(columns.begin()),
                             std::make_move_iterator(columns.end()));
            keep->execute(Platform::Sql::StatementArguments(std::move(arguments)));
        }
        for (const CaptureFile& file : files) {
            insertRow(file.path, file.fileSize);
        }
        outcome.kept = kept.size();
        files.insert(files.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
        logger().info("Kept %ld files counted in folders that could not be read.",
                      static_cast<long>(outcome.kept));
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
