#include "app/data/formatting/NumberFormat.h"
#include "app/document/InfluxLogger.h"
#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Record.h"
#include "session_core/database/OutputFile.h"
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
    const auto start = liveClock().now();
    const std::vector<Keelstone::CaptureFile> files =
        withProgress(reader.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
            return reader.readMetadata(progress);
        });
    m_dbQueue->write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(files, db); });
    // Set once the write has committed: a failed commit leaves the flag as it was.
    setMetadataScanned(true);
    logger().notice("Scanning metadata for completed in %s.", formattedDuration(liveClock().now() - start));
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

std::shared_future<void> SessionWorker::scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) {
    Platform::assertMainThread();
    return scanMetadataWith([files = std::move(files)](Database& db, const std::optional<QUrl>& url) {
        return Keelstone::MetadataReader(db, url, files);
    });
}

namespace {

// The capture folder is away: counting it anew would find nothing, and changes nothing.
std::optional<QString> folderAway(const Keelstone::DocumentSettings& settings) {
    const auto& unresolved = settings.captureFolderUnresolved;
    // One that is there and cannot be reached says why when the index is made.
    if (settings.captureFolder || !unresolved || unresolved->path.isEmpty() || unresolved->code != ENOENT) {
        return std::nullopt;
    }
    return QStringLiteral("“%1” was removed, or the disk that holds it is not connected. The files counted "
                          "in it are kept.")
        .arg(QDir::toNativeSeparators(unresolved->path));
}

// Ends an index that would replace every file counted with others before the user says so.
struct AskFirst {
    Keelstone::CountedBefore before;
    std::size_t found = 0;
};

} // namespace

std::shared_future<void> SessionWorker::indexCaptureFolder(bool confirmed) {
    Platform::assertMainThread();
    const std::optional<QUrl> base = baseURL();
    const std::optional<QString> name = documentName();
    logger().info("Indexing the capture folder.");
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    beginWorking();
    return startTask([this, base, name, &tokenManager, confirmed] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The capture folder could not be indexed."));
        std::exception_ptr failure;
        std::optional<QString> away;
        std::optional<AskFirst> ask;
        QString folder;
        try {
            std::vector<Keelstone::CaptureFolderWalkError> skippedFolders;
            const std::optional<Keelstone::MetadataReader> reader =
                m_dbQueue->write([&](Database& db) -> std::optional<Keelstone::MetadataReader> {
                    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, base);
                    away = folderAway(settings);
                    if (away) {
                        return std::nullopt;
                    }
                    setProgress(Keelstone::Progress::make());
                    progress()->setDescription(QStringLiteral("Indexing Capture Folder"));
                    setMetadataScanned(false);
                    const Keelstone::CaptureFolderIndexer indexer(settings);
                    folder = QDir::toNativeSeparators(QDir::cleanPath(indexer.captureFolder().toLocalFile()));
                    // The index replaces the capture files and with them their outputs; what
                    // the output folder held is still known.
                    Keelstone::FoundOutputs found = Keelstone::foundOutputs(db);
                    Keelstone::CountedBefore before;
                    const std::vector<Keelstone::CaptureFile> files =
                        withProgress(indexer.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                            return indexer.indexCaptureFolder(db, progress, &skippedFolders, &before);
                        });
                    // Every file counted replaced by others: another disk or card at its
                    // path, a drive's bare mount point. Taken back until the user says so.
                    if (!confirmed && before.files > 0 && before.held == 0 && files.size() > before.kept) {
                        throw AskFirst{before, files.size() - before.kept};
                    }
                    const Keelstone::ShotUpdater updater(db, tokenManager, name);
                    withProgress(updater.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                        updater.updateShotlist(db, progress, true, std::move(found));
                    });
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
        } catch (const AskFirst& asked) {
            ask = asked;
        } catch (...) {
            failure = std::current_exception();
            logger().error("Error indexing capture folder: %s", Platform::describe(failure));
        }
        endWorkingOnMain();
        if (failure) {
            warnUser(QStringLiteral("The capture folder could not be indexed."), failure);
        } else if (ask) {
            logger().notice("Not replacing every file counted without asking.");
            const QString text =
                QStringLiteral("Count “%1” anew?")
                    .arg(QFileInfo(folder).fileName().isEmpty() ? folder : QFileInfo(folder).fileName());
            const QLocale locale;
            const QString informative =
                QStringLiteral("It holds none of the %1 files counted in it. Counting it anew replaces them "
                               "with the %2 files at “%3” now.")
                    .arg(locale.toString(static_cast<qulonglong>(ask->before.files)),
                         locale.toString(static_cast<qulonglong>(ask->found)), folder);
            onMain([text, informative](SessionWorker& worker) {
                emit worker.indexCaptureFolderQuestion(text, informative);
            });
        } else if (away) {
            logger().error("Not indexing the capture folder: it is away.");
            warnUser(folderAwayMessage(), *away);
        } else {
            // Counted anew: a folder that held none of its files now holds them.
            m_monitor->noteFolderHoldsItsFiles(QString());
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
