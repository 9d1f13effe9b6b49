#include "app/data/formatting/NumberFormat.h"
#include "app/document/InfluxLogger.h"
#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/documents/FileSystemIdentity.h"
#include "platform/log/Logger.h"
#include "platform/sql/Record.h"
#include "session_core/database/CountedFolder.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/WatchGap.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <chrono>

namespace Tessery {

namespace {

using Platform::Sql::Database;

// A duration as the platform formats it by default: "1.25 seconds", "3 minutes, 2 seconds".
QString formattedDuration(std::chrono::nanoseconds elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds < 60) {
        return QStringLiteral("%1 seconds").arg(QLocale::c().toString(seconds, 'g', 3));
    }
    const auto total = static_cast<std::int64_t>(seconds);
    return QStringLiteral("%1 minutes, %2 seconds").arg(total / 60).arg(total % 60);
}

} // namespace

void SessionWorker::scanMetadataTimed(const Keelstone::MetadataReader& reader) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Keelstone::CaptureFile> files =
        withProgress(reader.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
            return reader.readMetadata(progress);
        });
    m_dbQueue->write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(files, db); });
    // Set once the write has committed: a failed commit leaves the flag as it was.
    setMetadataScanned(true);
    logger().notice("Scanning metadata for completed in %s.",
                    formattedDuration(std::chrono::steady_clock::now() - start));
}

std::shared_future<void> SessionWorker::scanMetadata() {
    Platform::assertMainThread();
    return scanMetadataWith(
        [](Database& db, const std::optional<QUrl>& url) { return Keelstone::MetadataReader(db, url); });
}

std::shared_future<void> SessionWorker::scanMetadataWith(MetadataReaderFactory makeReader) {
    logger().notice("Scanning metadata for capture files.");
    // The reader resolves the settings' folders against the document file's folder.
    const std::optional<QUrl> url = databaseURL();
    beginWorking();
    return startTask([this, url, makeReader = std::move(makeReader)] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The metadata of the capture files could not be read."));
        std::exception_ptr failure;
        try {
            const Keelstone::MetadataReader reader =
                m_dbQueue->read([&](Database& db) { return makeReader(db, url); });
            scanMetadataTimed(reader);
        } catch (...) {
            failure = std::current_exception();
            logger().error("Error scanning metadata: %s", Platform::describe(failure));
        }
        endWorkingOnMain();
        if (failure) {
            warnUser(QStringLiteral("The metadata of the capture files could not be read."), failure);
        }
    });
}

namespace {

// What stands in the way of counting the capture folder of `settings` anew: the folder
// is away (an alert), or on another disk than the files were counted on (a question).
struct IndexRefusal {
    bool ask = false;
    QString text;
    QString informativeText;
};

std::optional<IndexRefusal> indexRefusal(Database& db, const Keelstone::DocumentSettings& settings,
                                         const std::optional<Platform::FileSystemIdentity>& there,
                                         bool onDiskAsItIs) {
    if (!settings.captureFolder) {
        const auto& unresolved = settings.captureFolderUnresolved;
        // One that is there and cannot be reached says why when the index is made.
        if (!unresolved || unresolved->path.isEmpty() || unresolved->code != ENOENT) {
            return std::nullopt;
        }
        return IndexRefusal{
            false, SessionWorker::folderAwayMessage(),
            QStringLiteral("“%1” was removed, or the disk that holds it is not connected. The "
                           "files counted in it are kept.")
                .arg(QDir::toNativeSeparators(unresolved->path))};
    }
    const std::optional<Keelstone::CountedFolder> counted = Keelstone::CountedFolder::find(db);
    if (onDiskAsItIs || !there || !counted || !counted->is(*settings.captureFolder) || !counted->fileSystem) {
        return std::nullopt;
    }
    const std::optional<Platform::FileSystemIdentity> expected =
        Platform::FileSystemIdentity::fromText(*counted->fileSystem);
    const std::int64_t files =
        db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile")).value_or(0);
    if (!expected || there->sameAs(*expected) || files == 0) {
        return std::nullopt;
    }
    // An empty mount point, or what was written into it, is no disk to count: its disk is away.
    if (there->holdsMountPointOf(*expected)) {
        return IndexRefusal{
            false, SessionWorker::folderAwayMessage(),
            QStringLiteral("The disk that holds “%1” is not connected%2. The files counted "
                           "in it are kept.")
                .arg(QDir::toNativeSeparators(Keelstone::WatchGap::folderKey(*settings.captureFolder)),
                     Platform::FileSystemIdentity::named(expected))};
    }
    const QString folder = Keelstone::WatchGap::folderKey(*settings.captureFolder);
    return IndexRefusal{
        true,
        QStringLiteral("Count “%1” anew on the disk that is there now?").arg(QFileInfo(folder).fileName()),
        QStringLiteral("Its files were counted on another disk%1. Counting it anew replaces the %2 files "
                       "counted before with the files on the disk at “%3” now.")
            .arg(Platform::FileSystemIdentity::named(expected))
            .arg(formatCount(files))
            .arg(QDir::toNativeSeparators(folder))};
}

} // namespace

std::shared_future<void> SessionWorker::indexCaptureFolder(bool onDiskAsItIs) {
    Platform::assertMainThread();
    const std::optional<QUrl> base = baseURL();
    const std::optional<QString> name = documentName();
    logger().info("Indexing the capture folder.");
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    beginWorking();
    return startTask([this, base, name, &tokenManager, onDiskAsItIs] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The capture folder could not be indexed."));
        std::exception_ptr failure;
        std::optional<IndexRefusal> refusal;
        try {
            std::vector<Keelstone::CaptureFolderWalkError> skippedFolders;
            const std::optional<Keelstone::MetadataReader> reader =
                m_dbQueue->write([&](Database& db) -> std::optional<Keelstone::MetadataReader> {
                    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, base);
                    // The disk as it is when counted: the folder's files are counted on it from now on.
                    const std::optional<Platform::FileSystemIdentity> there =
                        settings.captureFolder
                            ? Platform::FileSystemIdentity::of(settings.captureFolder->toLocalFile())
                            : std::nullopt;
                    refusal = indexRefusal(db, settings, there, onDiskAsItIs);
                    if (refusal) {
                        return std::nullopt;
                    }
                    setProgress(Keelstone::Progress::make());
                    progress()->setDescription(QStringLiteral("Indexing Capture Folder"));
                    setMetadataScanned(false);
                    const Keelstone::CaptureFolderIndexer indexer(settings);
                    // The index replaces the capture files and with them their outputs; what
                    // the output folder held is still known.
                    Keelstone::FoundOutputs found = Keelstone::foundOutputs(db);
                    withProgress(indexer.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                        indexer.indexCaptureFolder(db, progress, &skippedFolders);
                    });
                    const Keelstone::ShotUpdater updater(db, tokenManager, name);
                    withProgress(updater.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                        updater.updateShotlist(db, progress, true, std::move(found));
                    });
                    // Counted anew: nothing is owed to the folder, and it is the one compared
                    // with the files from now on.
                    Keelstone::CountedFolder::set(db, indexer.captureFolder(),
                                                  there ? std::optional(there->text()) : std::nullopt);
                    Keelstone::WatchGap::close(db, indexer.captureFolder(), Keelstone::WatchGap::beginning());
                    if (settings.autoMetadataImport) {
                        return Keelstone::MetadataReader(settings, db);
                    }
                    return std::nullopt;
                });
            if (!skippedFolders.empty()) {
                warnUser(Keelstone::skippedFoldersMessage(skippedFolders));
            }
            if (reader) {
                scanMetadataTimed(*reader);
            }
        } catch (...) {
            failure = std::current_exception();
            logger().error("Error indexing capture folder: %s", Platform::describe(failure));
        }
        endWorkingOnMain();
        if (failure) {
            warnUser(QStringLiteral("The capture folder could not be indexed."), failure);
        } else if (refusal && refusal->ask) {
            logger().notice("Not indexing the capture folder on another disk without asking.");
            onMain([refusal = *refusal](SessionWorker& worker) {
                emit worker.indexCaptureFolderQuestion(refusal.text, refusal.informativeText);
            });
        } else if (refusal) {
            logger().error("Not indexing the capture folder: it is away.");
            warnUser(refusal->text, refusal->informativeText);
        } else if (onDiskAsItIs) {
            // The watcher that looked for the other disk watches it now.
            onMain([](SessionWorker& worker) { worker.rebuildShotLocationCache(); });
        }
    });
}

std::shared_future<void> SessionWorker::reassignCaptureFiles(bool leaveWorking, bool reset) {
    Platform::assertMainThread();
    const std::optional<QString> name = documentName();
    logger().notice("Reassigning capture files.");
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    if (!leaveWorking) {
        beginWorking();
    }
    return startTask([this, name, &tokenManager, leaveWorking, reset] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The capture files could not be assigned to their shots."));
        std::exception_ptr failure;
        try {
            m_dbQueue->write([&](Database& db) {
                const Keelstone::ShotUpdater updater(db, tokenManager, name);
                withProgress(updater.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                    updater.updateShotlist(db, progress, reset);
                });
            });
        } catch (...) {
            failure = std::current_exception();
            logger().error("Error reassigning capture files: %s", Platform::describe(failure));
        }
        // Only the operation that raised the flag lowers it: with a count, lowering it
        // for another operation would hide that one's progress.
        if (!leaveWorking) {
            endWorkingOnMain();
        }
        if (failure) {
            warnUser(QStringLiteral("The capture files could not be assigned to their shots."), failure);
        }
    });
}

std::shared_future<void> SessionWorker::indexOutputFolder() {
    Platform::assertMainThread();
    logger().notice("Indexing the output folder.");
    const std::optional<QUrl> url = databaseURL();
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    const InfluxLogger& metrics = InfluxLogger::shared();
    beginWorking();
    return startTask([this, url, &tokenManager, &metrics] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The output folder could not be indexed."));
        try {
            m_dbQueue->write([&](Database& db) {
                const Keelstone::OutputFolderIndexer indexer(db, forceOutputGeneration(), url);
                withProgress(indexer.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                    indexer.indexOutputFolder(db, tokenManager, progress);
                });
            });
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            logger().error("Error indexing output folder: %s", Platform::describe(failure));
            endWorkingOnMain();
            warnUser(QStringLiteral("The output folder could not be indexed."), failure);
            return;
        }
        // The index has committed: the sheet closes now, and the metrics post (which may
        // wait minutes on a server that does not answer) follows on its own.
        onMain([](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.endWorking();
        });
        try {
            metrics.logSession(*this);
        } catch (...) {
            // The index stays committed; forcing the outputs waits for an indexing whose
            // metrics are posted too.
            logger().error("Error indexing output folder: %s", Platform::describe(std::current_exception()));
            return;
        }
        onMain([](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.setForceOutputGeneration(false);
        });
    });
}

std::shared_future<void> SessionWorker::deleteAllShots() {
    logger().error("Deleting all shots in the shotlist.");
    return startTask([this] {
        try {
            m_dbQueue->write([](Database& db) {
                Platform::Sql::deleteAll<Keelstone::Shot>(db);
                Platform::Sql::deleteAll<Keelstone::CaptureFile>(db);
                Platform::Sql::deleteAll<Keelstone::OutputFile>(db);
            });
        } catch (...) {
            logger().error("Error deleting output files: %s", Platform::describe(std::current_exception()));
        }
    });
}

} // namespace Tessery
