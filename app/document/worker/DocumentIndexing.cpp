#include "app/document/worker/DocumentIndexing.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/document/InfluxLogger.h"
#include "app/document/worker/CaptureFolderNews.h"
#include "app/document/worker/OnMainWhile.h"
#include "app/document/worker/OperationProgress.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WindowState.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerState.h"
#include "app/document/worker/WorkerTasks.h"
#include "app/live/CountedFolder.h"
#include "app/live/LiveClock.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/OutputFile.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Tessery {

DocumentIndexing::DocumentIndexing(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                                   OperationWarnings& warnings, WindowState& window,
                                   OperationProgress& progress, CaptureFolderNews& news,
                                   CountedFolder& countedFolder, const LiveClock& clock, WorkerState& state)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_window(window)
    , m_progress(progress)
    , m_news(news)
    , m_countedFolder(countedFolder)
    , m_clock(clock)
    , m_state(state) {}

std::optional<QUrl> DocumentIndexing::baseURL() const {
    return Keelstone::documentBaseURL(m_state.databaseURL());
}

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

Platform::Mutex indexedHookMutex;
std::function<void()> indexedHook GUARDED_BY(indexedHookMutex);

} // namespace

void DocumentIndexing::setIndexedHookForTesting(std::function<void()> hook) {
    const Platform::MutexLocker lock(indexedHookMutex);
    indexedHook = std::move(hook);
}

void DocumentIndexing::indexedForTesting() {
    std::function<void()> hook;
    {
        const Platform::MutexLocker lock(indexedHookMutex);
        hook = indexedHook;
    }
    if (hook) {
        hook();
    }
}

void DocumentIndexing::scanMetadataTimed(const Keelstone::MetadataReader& reader) {
    const auto start = m_clock.now();
    const std::vector<Keelstone::CaptureFile> files =
        m_progress.withProgress(reader.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
            return reader.readMetadata(progress);
        });
    m_queue.write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(files, db); });
    // Set once the write has committed: a failed commit leaves the flag as it was.
    m_state.setMetadataScanned(true);
    workerLog().notice("Scanning metadata for completed in %s.", formattedDuration(m_clock.now() - start));
}

std::shared_future<void> DocumentIndexing::scanMetadata() {
    Platform::assertMainThread();
    return scanMetadataWith(
        [](Database& db, const std::optional<QUrl>& url) { return Keelstone::MetadataReader(db, url); });
}

std::shared_future<void> DocumentIndexing::scanMetadataWith(MetadataReaderFactory makeReader) {
    workerLog().notice("Scanning metadata for capture files.");
    // The reader resolves the settings' folders against the document file's folder.
    const std::optional<QUrl> url = m_state.databaseURL();
    m_window.beginWorking();
    return m_tasks.start([this, url, makeReader = std::move(makeReader)] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The metadata of the capture files could not be read."));
        std::exception_ptr failure;
        try {
            const Keelstone::MetadataReader reader =
                m_queue.read([&](Database& db) { return makeReader(db, url); });
            scanMetadataTimed(reader);
        } catch (...) {
            failure = std::current_exception();
            workerLog().error("Error scanning metadata: %s", Platform::describe(failure));
        }
        endWorkingOnMain();
        if (failure) {
            m_warnings.warnUser(QStringLiteral("The metadata of the capture files could not be read."),
                                failure);
        }
    });
}

std::shared_future<void>
DocumentIndexing::scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) {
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

// Ends an index that would remove files counted before, or read them again from a folder
// not proven the one they were counted in, before the user agreed to it.
struct AskFirst {
    Keelstone::CountedBefore before;
    std::optional<QString> testFolder;
    // The counted files it would read again from such a folder, and whether that is
    // because its disk gives no identity.
    std::size_t rereading = 0;
    bool identityUnknown = false;
};

// "the file" or "the 2,000 files".
QString theFiles(std::size_t files) {
    return files == 1 ? QStringLiteral("the file")
                      : QStringLiteral("the %1 files").arg(formatCount(static_cast<std::int64_t>(files)));
}

// What Index Capture Folder asks before it reads the files counted in `folder` again from
// it though it is not proven the folder they were counted in: how many it reads again,
// removes and adds.
QString rereadQuestion(const QString& folder, const AskFirst& ask) {
    const Keelstone::CountedBefore& before = ask.before;
    const QString found =
        ask.identityUnknown
            ? QStringLiteral(
                  "Its disk gives no identity to prove it the folder %1 counted in it were counted in.")
                  .arg(theFiles(before.files))
            : QStringLiteral(
                  "It is on another disk, or is another folder, than the one %1 counted in it were "
                  "counted in.")
                  .arg(theFiles(before.files));
    QStringList changes{
        ask.rereading == 1
            ? QStringLiteral("replaces what was read of the counted file at its path with what "
                             "the file there holds")
            : QStringLiteral("replaces what was read of the %1 counted files at their paths with "
                             "what the files there hold")
                  .arg(formatCount(static_cast<std::int64_t>(ask.rereading)))};
    if (before.removed() > 0) {
        changes << QStringLiteral("removes %1 it does not hold from the document")
                       .arg(theFiles(before.removed()));
    }
    if (before.added() > 0) {
        changes << (before.added() == 1
                        ? QStringLiteral("adds the file at “%1” not counted yet").arg(folder)
                        : QStringLiteral("adds the %1 files at “%2” not counted yet")
                              .arg(formatCount(static_cast<std::int64_t>(before.added())), folder));
    }
    const QString last = changes.takeLast();
    return found + QStringLiteral(" Counting it anew ") +
           (changes.isEmpty() ? last : changes.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last) +
           QLatin1Char('.');
}

// What Index Capture Folder asks before it removes files counted in `folder`: how many it
// removes and why, and how many it adds. Files in the test folder `testFolder` are left
// out, not gone.
QString removalQuestion(const QString& folder, const std::optional<QString>& testFolder,
                        const Keelstone::CountedBefore& before) {
    const std::size_t removed = before.removed();
    const QString counted = formatCount(static_cast<std::int64_t>(before.files));
    const std::size_t leftOut = std::min(before.inTestFolder, removed);
    const std::size_t gone = removed - leftOut;
    const auto are = [](std::size_t files) {
        return files == 1 ? QStringLiteral("is") : QStringLiteral("are");
    };
    QString found;
    if (leftOut > 0 && testFolder) {
        const QString inTestFolder =
            QStringLiteral("in its test folder “%1”, which the index leaves out").arg(*testFolder);
        found = gone == 0
                    ? QStringLiteral("%1 of the %2 files counted in it %3 %4.")
                          .arg(formatCount(static_cast<std::int64_t>(leftOut)), counted, are(leftOut),
                               inTestFolder)
                    : QStringLiteral("%1 of the %2 files counted in it %3 no longer there, and %4 %5 %6.")
                          .arg(formatCount(static_cast<std::int64_t>(gone)), counted, are(gone),
                               formatCount(static_cast<std::int64_t>(leftOut)), are(leftOut), inTestFolder);
    } else if (before.held == 0 && before.kept == 0) {
        found = before.files == 1
                    ? QStringLiteral("It does not hold the file counted in it.")
                    : QStringLiteral("It holds none of the %1 files counted in it.").arg(counted);
    } else {
        found = QStringLiteral("%1 of the %2 files counted in it %3 no longer there.")
                    .arg(formatCount(static_cast<std::int64_t>(removed)), counted,
                         removed == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    const QString them = removed == 1 ? QStringLiteral("it") : QStringLiteral("them");
    const QString added =
        before.added() == 0
            ? QStringLiteral("Counting it anew removes %1 from the document; “%2” holds no file to add.")
                  .arg(them, folder)
        : before.added() == 1
            ? QStringLiteral("Counting it anew removes %1 from the document and adds the file at “%2” not "
                             "counted yet.")
                  .arg(them, folder)
            : QStringLiteral(
                  "Counting it anew removes %1 from the document and adds the %2 files at “%3” not "
                  "counted yet.")
                  .arg(them, formatCount(static_cast<std::int64_t>(before.added())), folder);
    return found + QLatin1Char(' ') + added;
}

} // namespace

std::shared_future<void> DocumentIndexing::indexCaptureFolder() {
    return indexCaptureFolder(std::nullopt);
}

std::shared_future<void> DocumentIndexing::indexCaptureFolder(std::optional<IndexConsent> consent) {
    Platform::assertMainThread();
    const std::optional<QUrl> base = baseURL();
    const std::optional<QString> name = Keelstone::documentName(m_state.databaseURL());
    workerLog().info("Indexing the capture folder.");
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    m_window.beginWorking();
    return m_tasks.start([this, base, name, &tokenManager, consent = std::move(consent)] {
        const QString failed = QStringLiteral("The capture folder could not be indexed.");
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(failed);
        std::exception_ptr failure;
        std::optional<QString> away;
        std::optional<AskFirst> ask;
        QString folder;
        Keelstone::CountedBefore before;
        // The departures told before the index looked at the folder are what it answers.
        std::uint64_t departuresBefore = 0;
        try {
            std::vector<Keelstone::CaptureFolderWalkError> skippedFolders;
            const std::optional<Keelstone::MetadataReader> reader =
                m_queue.write([&](Database& db) -> std::optional<Keelstone::MetadataReader> {
                    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, base);
                    away = folderAway(settings);
                    if (away) {
                        return std::nullopt;
                    }
                    m_progress.setProgress(Keelstone::Progress::make());
                    m_progress.progress()->setDescription(QStringLiteral("Indexing Capture Folder"));
                    const Keelstone::CaptureFolderIndexer indexer(settings);
                    folder = QDir::toNativeSeparators(QDir::cleanPath(indexer.captureFolder().toLocalFile()));
                    // The index replaces the capture files and with them their outputs; what
                    // the output folder held is still known.
                    Keelstone::FoundOutputs found = Keelstone::foundOutputs(db);
                    departuresBefore = m_news.departures();
                    // Rows counted as they arrived in the folder at its path are no rows of
                    // the folder counted in: read again from it, they are read from their own.
                    std::size_t countedHere = 0;
                    if (const std::optional<std::int64_t> upTo = m_countedFolder.countedUpTo()) {
                        countedHere = static_cast<std::size_t>(
                            db.fetchValue<std::int64_t>(
                                  QStringLiteral("SELECT count(*) FROM captureFile WHERE id > ?"), {*upTo})
                                .value_or(0));
                    }
                    const std::vector<Keelstone::CaptureFile> files = m_progress.withProgress(
                        indexer.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                            return indexer.indexCaptureFolder(db, progress, &skippedFolders, &before);
                        });
                    // A counted file the folder no longer holds goes only at the user's word,
                    // whatever the folder looks like: a drive's bare mount point, another card,
                    // files deleted meanwhile. Taken back until then.
                    // Nor is a counted file read again from a folder not proven the one it
                    // was counted in: another card with files of its names and sizes.
                    const CountedFolder::Proof proof =
                        m_countedFolder.proofOf(indexer.captureFolder().toLocalFile());
                    const bool notProven =
                        proof == CountedFolder::Proof::other || proof == CountedFolder::Proof::unknown;
                    const std::size_t rereading =
                        notProven && before.held > countedHere ? before.held - countedHere : 0;
                    const bool agreed = consent && consent->folder == folder &&
                                        before.removed() <= consent->removing &&
                                        rereading <= consent->rereading;
                    if ((before.removed() > 0 || rereading > 0) && !agreed) {
                        throw AskFirst{before, indexer.testFolderName(), rereading,
                                       proof == CountedFolder::Proof::unknown};
                    }
                    // Its rows are counted in it from now on.
                    m_countedFolder.recordFolderAt(indexer.captureFolder().toLocalFile());
                    const Keelstone::ShotUpdater updater(db, tokenManager, name);
                    m_progress.withProgress(updater.progress(),
                                            [&](std::shared_ptr<Keelstone::Progress>& progress) {
                                                updater.updateShotlist(db, progress, true, std::move(found));
                                            });
                    if (!settings.autoMetadataImport) {
                        return std::nullopt;
                    }
                    if (before.kept == 0) {
                        return Keelstone::MetadataReader(settings, db);
                    }
                    // The rows kept from folders that could not be read keep the metadata
                    // last read from their files.
                    QSet<QString> kept;
                    for (auto file = files.end() - static_cast<std::ptrdiff_t>(before.kept);
                         file != files.end(); ++file) {
                        kept.insert(file->path);
                    }
                    std::vector<Keelstone::CaptureFile> read = Keelstone::CaptureFile::all().fetchAll(db);
                    std::erase_if(
                        read, [&](const Keelstone::CaptureFile& file) { return kept.contains(file.path); });
                    return Keelstone::MetadataReader(settings, std::move(read));
                });
            if (!away) {
                // Cleared once the index has committed: one taken back, or only asking,
                // leaves the metadata as read.
                m_state.setMetadataScanned(false);
            }
            if (!skippedFolders.empty()) {
                const QString kept =
                    before.kept == 0 ? QString()
                    : before.kept == 1
                        ? QStringLiteral("The file counted in them is kept as it was counted. Index Capture "
                                         "Folder counts it anew once it can be read.")
                        : QStringLiteral("The %1 files counted in them are kept as they were counted. Index "
                                         "Capture Folder counts them anew once they can be read.")
                              .arg(formatCount(static_cast<std::int64_t>(before.kept)));
                // Told each time the index is asked for, though it finds the same.
                m_warnings.warnUserAsked(Keelstone::skippedFoldersMessage(skippedFolders), kept);
            }
            if (reader) {
                scanMetadataTimed(*reader);
            }
        } catch (const AskFirst& asked) {
            ask = asked;
        } catch (...) {
            failure = std::current_exception();
            workerLog().error("Error indexing capture folder: %s", Platform::describe(failure));
        }
        indexedForTesting();
        endWorkingOnMain();
        if (failure) {
            m_warnings.warnUser(failed, failure);
        } else if (ask) {
            workerLog().notice("Not removing %ld counted files, nor reading %ld again, without asking.",
                               static_cast<long>(ask->before.removed()), static_cast<long>(ask->rereading));
            const QString text =
                QStringLiteral("Count “%1” anew?")
                    .arg(QFileInfo(folder).fileName().isEmpty() ? folder : QFileInfo(folder).fileName());
            const QString informative = ask->rereading > 0
                                            ? rereadQuestion(folder, *ask)
                                            : removalQuestion(folder, ask->testFolder, ask->before);
            const IndexConsent asked{folder, ask->before.removed(), ask->rereading};
            onMain([text, informative, asked](DocumentIndexing& indexing) {
                emit indexing.indexCaptureFolderQuestion(text, informative, asked);
            });
        } else if (away) {
            workerLog().error("Not indexing the capture folder: it is away.");
            // Told each time it is asked for.
            m_warnings.warnUser(failed, *away);
        } else if (before.removed() > 0) {
            // Counted anew at the user's word: the folder at its path is what the document
            // counts now, which is no return.
            m_news.noteFolderCountedAnew(departuresBefore);
        } else if (before.held > 0 || before.files == 0) {
            // Counted anew: a folder that held none of its files now holds them.
            m_news.noteFolderHoldsItsFiles(QString(), departuresBefore);
        }
    });
}

std::shared_future<void> DocumentIndexing::reassignCaptureFiles(bool leaveWorking, bool reset) {
    Platform::assertMainThread();
    const std::optional<QString> name = Keelstone::documentName(m_state.databaseURL());
    workerLog().notice("Reassigning capture files.");
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    if (!leaveWorking) {
        m_window.beginWorking();
    }
    return m_tasks.start([this, name, &tokenManager, leaveWorking, reset] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The capture files could not be assigned to their shots."));
        std::exception_ptr failure;
        try {
            m_queue.write([&](Database& db) {
                const Keelstone::ShotUpdater updater(db, tokenManager, name);
                m_progress.withProgress(updater.progress(),
                                        [&](std::shared_ptr<Keelstone::Progress>& progress) {
                                            updater.updateShotlist(db, progress, reset);
                                        });
            });
        } catch (...) {
            failure = std::current_exception();
            workerLog().error("Error reassigning capture files: %s", Platform::describe(failure));
        }
        // Only the operation that raised the flag lowers it: with a count, lowering it
        // for another operation would hide that one's progress.
        if (!leaveWorking) {
            endWorkingOnMain();
        }
        if (failure) {
            m_warnings.warnUser(QStringLiteral("The capture files could not be assigned to their shots."),
                                failure);
        }
    });
}

std::shared_future<void> DocumentIndexing::indexOutputFolder() {
    Platform::assertMainThread();
    workerLog().notice("Indexing the output folder.");
    const std::optional<QUrl> url = m_state.databaseURL();
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    const InfluxLogger& metrics = InfluxLogger::shared();
    m_window.beginWorking();
    return m_tasks.start([this, url, &tokenManager, &metrics] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The output folder could not be indexed."));
        try {
            m_queue.write([&](Platform::Sql::Database& db) {
                const Keelstone::OutputFolderIndexer indexer(db, m_state.forceOutputGeneration(), url);
                m_progress.withProgress(indexer.progress(),
                                        [&](std::shared_ptr<Keelstone::Progress>& progress) {
                                            indexer.indexOutputFolder(db, tokenManager, progress);
                                        });
            });
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            workerLog().error("Error indexing output folder: %s", Platform::describe(failure));
            endWorkingOnMain();
            m_warnings.warnUser(QStringLiteral("The output folder could not be indexed."), failure);
            return;
        }
        // The index has committed: the sheet closes now, and the metrics post (which may
        // wait minutes on a server that does not answer) follows on its own.
        onMain([](DocumentIndexing& indexing) {
            Platform::assertMainThread();
            indexing.m_window.endWorking();
        });
        try {
            metrics.logSession(m_queue, m_state.metadataScanned());
        } catch (...) {
            // The index stays committed; forcing the outputs waits for an indexing whose
            // metrics are posted too.
            workerLog().error("Error indexing output folder: %s",
                              Platform::describe(std::current_exception()));
            return;
        }
        onMain([](DocumentIndexing& indexing) {
            Platform::assertMainThread();
            indexing.m_state.setForceOutputGeneration(false);
        });
    });
}

void DocumentIndexing::setForceOutputGeneration(bool value) {
    m_state.setForceOutputGeneration(value);
}

std::shared_future<void> DocumentIndexing::submitLogs() {
    return m_tasks.start([this] {
        try {
            InfluxLogger::shared().logSession(m_queue, m_state.metadataScanned());
        } catch (...) {
            // The command reports nothing; a later one tries again.
        }
    });
}

std::shared_future<void> DocumentIndexing::deleteAllShots() {
    workerLog().error("Deleting all shots in the shotlist.");
    return m_tasks.start([this] {
        try {
            m_queue.write([](Database& db) {
                Platform::Sql::deleteAll<Keelstone::Shot>(db);
                Platform::Sql::deleteAll<Keelstone::CaptureFile>(db);
                Platform::Sql::deleteAll<Keelstone::OutputFile>(db);
            });
        } catch (...) {
            workerLog().error("Error deleting output files: %s",
                              Platform::describe(std::current_exception()));
        }
    });
}

std::shared_future<void> DocumentIndexing::scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) {
    Platform::assertMainThread();
    return scanMetadataWith([shots](Platform::Sql::Database& db, const std::optional<QUrl>& url) {
        return Keelstone::MetadataReader(db, url, shots);
    });
}

void DocumentIndexing::onMain(std::function<void(DocumentIndexing&)> body) {
    onMainWhile(*this, std::move(body));
}

void DocumentIndexing::endWorkingOnMain() {
    onMain([](DocumentIndexing& indexing) {
        Platform::assertMainThread();
        indexing.m_window.endWorking();
    });
}

} // namespace Tessery
