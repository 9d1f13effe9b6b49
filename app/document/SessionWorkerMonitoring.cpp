#include "app/document/SessionWorker.h"
#include "app/document/WorkingCopy.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/documents/FileSystemIdentity.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"
#include "session_core/database/CountedFolder.h"
#include "session_core/database/ShotURL.h"
#include "session_core/database/WatchGap.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Tessery {

namespace {

// The path with symbolic links resolved as far as it exists, cut into its components.
QStringList canonicalComponents(const QString& path) {
    QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // Resolve the longest part that exists; a file not yet written keeps its name.
    while (!resolved.isEmpty() && !QFileInfo::exists(resolved) && resolved != QStringLiteral("/")) {
        const qsizetype slash = resolved.lastIndexOf(QLatin1Char('/'));
        tail = resolved.mid(slash) + tail;
        resolved = slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
    }
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    return ((canonical.isEmpty() ? resolved : canonical) + tail).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether the file lies in a folder working copies may live in.
bool isWorkingCopy(const QUrl& url) {
    const QStringList file = canonicalComponents(url.toLocalFile());
    for (const QString& folder : WorkingCopy::candidateFolders()) {
        const QStringList copies = canonicalComponents(folder);
        if (file.size() > copies.size() && file.mid(0, copies.size()) == copies) {
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_future<void> SessionWorker::updateDatabaseURL(const std::optional<QUrl>& url,
                                                          CacheRebuild rebuild) {
    std::promise<void> none;
    none.set_value();
    if (!url || !url->isLocalFile() || isWorkingCopy(*url)) {
        logger().error("Refusing to update database URL, it appears to be a temp file.");
        return none.get_future().share();
    }
    if (url == databaseURL()) {
        logger().notice("Database URL is unchanged, skipping cache regeneration.");
        return none.get_future().share();
    }
    logger().notice("Database URL has changed, rebuilding shot location cache.");
    setDatabaseURL(url);
    if (rebuild == CacheRebuild::byCaller) {
        return none.get_future().share();
    }
    // The walk of the shot folders and the write do not hold up the window.
    return rebuildShotLocationCache([](const std::exception& error) {
        logger().error("Failed to rebuild shot location cache: %s", Platform::describe(error));
    });
}

QString SessionWorker::writeFailureMessage() {
    return QStringLiteral("New capture files can’t be recorded.");
}

QString SessionWorker::writeFailureResolution() {
    return QStringLiteral("New capture files are recorded again.");
}

void SessionWorker::noteWriteFailure(const StorageCoordinator* coordinator,
                                     const Platform::Sql::DatabaseError* error) {
    if (error == nullptr) {
        // The user was told files can't be recorded: the same watcher has now recorded them.
        if (coordinator != nullptr && m_toldWriteFailure.compare_exchange_strong(coordinator, nullptr)) {
            onMain([](SessionWorker& worker) {
                emit worker.operationWarningResolved(
                    writeFailureMessage(), writeFailureResolution(),
                    QStringLiteral("The capture files that arrived while the document could not be written "
                                   "are recorded."));
            });
        }
        return;
    }
    if (m_toldWriteFailure.exchange(coordinator) == coordinator) {
        return;
    }
    QStringList reason{error->description(), error->failureReason(),
                       QStringLiteral("Files that arrive meanwhile are kept and recorded as soon as the "
                                      "document can be written again.")};
    reason.removeAll(QString());
    warnUser(writeFailureMessage(), reason.join(u' '));
}

namespace {

// Since when the folder of `previous` is owed a catch-up now that its watch ends: when
// it ended by itself, else now (a second early, so that a file written in the same
// instant is read again rather than missed), or the catch-up it had not finished.
QDateTime gapStart(const StorageCoordinator& previous) {
    QDateTime since = previous.watchEnded().value_or(QDateTime::currentDateTime()).addSecs(-1);
    const std::optional<CatchUpRequest> unfinished = previous.unfinishedCatchUp();
    if (unfinished && unfinished->since && *unfinished->since < since) {
        since = *unfinished->since;
    }
    return since;
}

// The capture folder as a rebuild finds it.
struct FolderFound {
    // Resolved, or the path it was last known at when it is not there.
    std::optional<QUrl> folder;
    // The document's capture files were counted from it.
    bool counted = false;
    // The disk they were counted on, where known.
    std::optional<Platform::FileSystemIdentity> expectedDisk;
    // Not at its path, or on another disk (`otherDisk`) than the one expected.
    bool away = false;
    bool otherDisk = false;
};

// Finds the capture folder of `settings` and whether the document's files were counted
// from it, on the disk that is there. A document that holds no capture file has counted
// nothing: the folder there now is the one, on the disk it is on. Inside the rebuild's write.
FolderFound findCaptureFolder(Platform::Sql::Database& db, const Keelstone::DocumentSettings& settings) {
    FolderFound found;
    if (settings.captureFolder) {
        found.folder = settings.captureFolder;
    } else if (settings.captureFolderUnresolved && !settings.captureFolderUnresolved->path.isEmpty()) {
        found.folder = QUrl::fromLocalFile(settings.captureFolderUnresolved->path);
        found.away = true;
    }
    if (!found.folder) {
        return found;
    }
    const std::optional<Platform::FileSystemIdentity> there =
        found.away ? std::nullopt : Platform::FileSystemIdentity::of(found.folder->toLocalFile());
    std::optional<Keelstone::CountedFolder> counted = Keelstone::CountedFolder::find(db);
    const bool holdsFiles =
        db.fetchValue<std::int64_t>(QStringLiteral("SELECT EXISTS (SELECT 1 FROM captureFile)"))
            .value_or(0) != 0;
    // Files counted before the disk was kept are not taken for counted on an empty
    // folder: that is likelier the mount point of their disk, away.
    const bool countable =
        !holdsFiles ||
        !QDir(found.folder->toLocalFile()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (there && countable &&
        (!counted || !holdsFiles || (counted->is(*found.folder) && !counted->fileSystem))) {
        // Kept from now on: the disk is what tells this folder from another one at its path.
        Keelstone::CountedFolder::set(db, *found.folder, there->text());
        counted = Keelstone::CountedFolder::find(db);
    }
    // A document from before the disk was kept counted from its capture folder; with
    // the folder empty or away, no disk is noted for it yet.
    found.counted = !counted || counted->is(*found.folder);
    if (counted && found.counted && counted->fileSystem) {
        found.expectedDisk = Platform::FileSystemIdentity::fromText(*counted->fileSystem);
    }
    if (there && found.expectedDisk && !there->sameAs(*found.expectedDisk)) {
        found.away = true;
        // An empty mount point, or a folder made in it while the disk is away, is no
        // other disk: the disk is away.
        found.otherDisk = !there->holdsMountPointOf(*found.expectedDisk);
    }
    return found;
}

// Notes a gap in the watch of `folder` when it is the counted folder (or none is known
// yet): only that one is ever compared with the document's files.
void noteGap(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since) {
    const std::optional<Keelstone::CountedFolder> counted = Keelstone::CountedFolder::find(db);
    if (!counted || counted->is(folder)) {
        Keelstone::WatchGap::note(db, folder, since);
    }
}

QString folderText(const QUrl& folder) {
    return QDir::toNativeSeparators(Keelstone::WatchGap::folderKey(folder));
}

} // namespace

QString SessionWorker::folderAwayMessage() {
    return QStringLiteral("The capture folder is no longer there.");
}

QString SessionWorker::folderBackMessage() {
    return QStringLiteral("The capture folder is back.");
}

QString SessionWorker::otherDiskMessage() {
    return QStringLiteral("Another disk is where the capture folder was.");
}

void SessionWorker::buildShotLocationCache() {
    logger().notice("Building shot location cache %s folder observation",
                    enableLiveFolders() ? QStringLiteral("with") : QStringLiteral("without"));
    // The replaced watcher goes only after the write: its event loop may be waiting for
    // this very write, and it drains its queue before it ends.
    // Taken inside the write, so two rebuilds in a row each replace the one before.
    std::shared_ptr<StorageCoordinator> previous;
    const bool liveFolders = enableLiveFolders();
    m_dbQueue->write([&](Platform::Sql::Database& db) {
        // Taken once, inside the write: the settings are resolved and the shot folders
        // named by one location, and of two rebuilds the one that writes last builds for
        // the location the window reported last.
        const std::optional<QUrl> location = databaseURL();
        const std::optional<QString> name = documentName(location);
        const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, baseURL(location));
        const FolderFound found = findCaptureFolder(db, settings);
        previous = captureFolderCoordinator();
        // The first build with an opened document's location: its capture folder may have
        // changed while it was closed (since it was last saved).
        std::optional<CatchUpRequest> opening;
        if (location && m_catchUpOnFirstLocation.exchange(false)) {
            const QFileInfo saved(location->toLocalFile());
            opening = CatchUpRequest{saved.exists() ? std::optional(saved.lastModified()) : std::nullopt,
                                     m_openedByRevert ? CatchUpRequest::Cause::reverting
                                                      : CatchUpRequest::Cause::opening};
        }
        if (found.away) {
            const QDateTime now = QDateTime::currentDateTime();
            // What changed while it was closed is owed to it, from the start when nobody knows.
            if (opening && found.counted) {
                noteGap(db, *found.folder, opening->since.value_or(Keelstone::WatchGap::beginning()));
            }
            if (found.otherDisk) {
                noteOtherDisk(*found.folder, found.expectedDisk);
            }
            if (previous &&
                Keelstone::WatchGap::folderKey(previous->captureFolder()) ==
                    Keelstone::WatchGap::folderKey(*found.folder) &&
                (previous->madeAway() || previous->watchEnded())) {
                // Its folder is still away: the watcher that lost it goes on looking for it.
                if (previous->shotlistUpdates()) {
                    noteGap(db, previous->captureFolder(), gapStart(*previous));
                }
                previous.reset();
                return;
            }
            if (previous) {
                previous->stopMonitoring();
                if (previous->shotlistUpdates()) {
                    noteGap(db, previous->captureFolder(), gapStart(*previous));
                }
            }
            // A watcher that only looks for the folder, on the disk its files were counted on.
            const std::optional<QDateTime> owed =
                found.counted ? Keelstone::WatchGap::find(db, *found.folder) : std::nullopt;
            std::shared_ptr<StorageCoordinator> looking = makeCaptureFolderCoordinator(
                *found.folder, settings, *this, name, nullptr, {found.expectedDisk, owed.value_or(now)});
            if (looking) {
                looking->startMonitoring();
            }
            setCaptureFolderCoordinator(looking);
            return;
        }
        // Made before the old one stops: over the same folder it takes over the old one's
        // stream, so that no file closed during the change goes unseen.
        std::shared_ptr<StorageCoordinator> coordinator =
            found.folder ? makeCaptureFolderCoordinator(*found.folder, settings, *this, name, previous.get(),
                                                        {found.expectedDisk, std::nullopt})
                         : nullptr;
        if (previous) {
            previous->stopMonitoring();
            // The watch limit may not hold the watches of two folders at once.
            if (!coordinator && found.folder) {
                coordinator = makeCaptureFolderCoordinator(*found.folder, settings, *this, name, nullptr,
                                                           {found.expectedDisk, std::nullopt});
            }
        }
        std::optional<CatchUpRequest> catchUp;
        if (previous) {
            // Watching for the shotlist goes on without a break only in a watcher that took
            // the stream over and updates the shotlist too. Otherwise what happens in the
            // old folder from now on is owed to it, whenever it is watched again: after
            // monitoring is back on, the capture folder put back, its disk back.
            if (coordinator && coordinator->tookOverStream() && coordinator->shotlistUpdates()) {
                // A catch-up the replaced watcher had not finished goes on in the new one,
                // asked for before the new one takes over so that the sign stays up.
                catchUp = previous->unfinishedCatchUp();
            } else if (previous->shotlistUpdates()) {
                noteGap(db, previous->captureFolder(), gapStart(*previous));
            }
        }
        // A folder chosen anew is watched from now on: only the one the files were
        // counted from is compared with them.
        if (opening && !catchUp && found.counted) {
            catchUp = opening;
        }
        if (coordinator && coordinator->shotlistUpdates() && found.counted) {
            // The catch-up owed to this folder since its last watch ended, kept with the
            // document until one has recorded everything.
            if (const std::optional<QDateTime> owed =
                    Keelstone::WatchGap::find(db, coordinator->captureFolder())) {
                if (!catchUp || !catchUp->since || *owed < *catchUp->since) {
                    const bool monitoringBackOn = previous && !previous->shotlistUpdates();
                    catchUp = CatchUpRequest{owed, monitoringBackOn ? CatchUpRequest::Cause::monitoringOn
                                                   : catchUp        ? catchUp->cause
                                                                    : CatchUpRequest::Cause::watchResumed};
                }
            }
        } else if (coordinator && catchUp) {
            // A watcher that leaves capture files alone would drop it: it waits for the
            // next one that updates the shotlist.
            noteGap(db, coordinator->captureFolder(),
                    catchUp->since.value_or(QDateTime::currentDateTime().addSecs(-1)));
            catchUp.reset();
        }
        if (coordinator) {
            coordinator->startMonitoring();
            if (catchUp) {
                coordinator->catchUp(catchUp->since, catchUp->cause);
            }
            noteFolderBack(catchUp.has_value());
        }
        setCaptureFolderCoordinator(coordinator);
        if (!settings.captureFolder) {
            return;
        }
        Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
        const Keelstone::MatchingPattern capturePattern = Keelstone::MatchingPattern::capturePattern(db);
        const Quillmark::PatternItems items = tokenManager.decode(capturePattern.pattern);
        for (const Keelstone::Shot& shot : Keelstone::Shot::all().fetchAll(db)) {
            QUrl folder;
            try {
                folder = Keelstone::shotFolderURL(shot, *settings.captureFolder, capturePattern, items,
                                                  tokenManager, name);
            } catch (const std::exception& error) {
                // One shot without a folder (no set list, a name such as "..") must
                // not cost every other shot its folder; its stale row goes.
                logger().error("Not caching a folder for shot %ld: %s", shot.id.value_or(0),
                               Platform::describe(error));
                Keelstone::ShotURL::remove(shot.id.value_or(0), db);
                continue;
            }
            const bool exists = QFileInfo::exists(folder.toLocalFile());
            logger().debug("Caching URL for shot %ld %s", shot.id.value_or(0), folder.toLocalFile());
            Keelstone::ShotURL(shot.id.value_or(0), folder, exists).save(db);
        }
    });
    m_shotLocationCacheLiveFolders = liveFolders ? 1 : 0;
}

void SessionWorker::noteFolderBack(bool catchingUp) {
    // Told once per departure, and closed once the folder is back.
    if (m_toldOtherDisk.exchange(false)) {
        onMain([](SessionWorker& worker) { emit worker.operationWarningWithdrawn(otherDiskMessage()); });
    }
    if (!m_toldFolderAway.exchange(false)) {
        return;
    }
    warnUserResolved(folderAwayMessage(), folderBackMessage(),
                     catchingUp ? QStringLiteral("What changed in it while it was away is being counted.")
                                : QString());
}

void SessionWorker::noteOtherDisk(const QUrl& folder,
                                  const std::optional<Platform::FileSystemIdentity>& expected) {
    if (m_toldOtherDisk.exchange(true)) {
        return;
    }
    // The departure it stands for is told, and closed with it.
    m_toldFolderAway = true;
    onMain([](SessionWorker& worker) { emit worker.operationWarningWithdrawn(folderAwayMessage()); });
    warnUser(
        otherDiskMessage(),
        QStringLiteral("“%1” is on another disk than the one its files were counted on%2. The files "
                       "counted before are kept, and nothing on this disk is counted. Connect that disk, "
                       "or choose Index Capture Folder to count the folder anew on the disk that is there.")
            .arg(folderText(folder), Platform::FileSystemIdentity::named(expected)));
}

void SessionWorker::noteCaptureFolderPresence(const StorageCoordinator* coordinator, bool present) {
    if (present) {
        // A new watch of the folder back at its path, catching up from when the last ended.
        onMain([coordinator](SessionWorker& worker) {
            if (worker.captureFolderCoordinator().get() == coordinator) {
                worker.logger().notice("The capture folder is back, watching it anew.");
                worker.rebuildShotLocationCache();
            }
        });
        return;
    }
    // Compared, never held: this runs on the watcher's own loop, which its destructor
    // waits for. A reference taken here could be the last one once the worker let the
    // watcher go meanwhile, leaving the watcher to end on its own loop and the worker to
    // close its queue under it.
    {
        const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
        if (m_captureFolderCoordinator.get() != coordinator) {
            return;
        }
    }
    const StorageCoordinator& current = *coordinator;
    if (current.shotlistUpdates()) {
        // Kept with the document at once: it may be saved and closed before the disk is back.
        try {
            m_dbQueue->write([&](Platform::Sql::Database& db) {
                noteGap(db, current.captureFolder(), gapStart(current));
            });
        } catch (const std::exception& error) {
            logger().error("Failed to note the gap in watching the capture folder: %s",
                           Platform::describe(error));
        }
    }
    // One alert per departure, however many watchers look for the folder meanwhile; that
    // it was back has passed.
    if (m_toldFolderAway.exchange(true)) {
        return;
    }
    onMain([](SessionWorker& worker) { emit worker.operationWarningWithdrawn(folderBackMessage()); });
    warnUser(folderAwayMessage(),
             QStringLiteral("“%1” was removed, or the disk that holds it was disconnected. Files are counted "
                            "again as soon as it is back.")
                 .arg(folderText(current.captureFolder())));
}

void SessionWorker::noteOtherDiskAtFolder(const StorageCoordinator* coordinator) {
    std::optional<Platform::FileSystemIdentity> expected;
    QUrl folder;
    {
        const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
        if (m_captureFolderCoordinator.get() != coordinator) {
            return;
        }
        folder = coordinator->captureFolder();
    }
    try {
        m_dbQueue->read([&](Platform::Sql::Database& db) {
            const std::optional<Keelstone::CountedFolder> counted = Keelstone::CountedFolder::find(db);
            if (counted && counted->is(folder) && counted->fileSystem) {
                expected = Platform::FileSystemIdentity::fromText(*counted->fileSystem);
            }
        });
    } catch (const std::exception& error) {
        logger().error("Failed to read the disk of the capture folder: %s", Platform::describe(error));
    }
    noteOtherDisk(folder, expected);
}

void SessionWorker::noteLeftUnseen(const StorageCoordinator* coordinator, const CatchUpRequest& request) {
    try {
        m_dbQueue->write([&](Platform::Sql::Database& db) {
            {
                const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
                if (m_captureFolderCoordinator.get() != coordinator) {
                    return;
                }
            }
            // Kept with the document: the next open, or the next watch, catches up again.
            noteGap(db, coordinator->captureFolder(),
                    request.since.value_or(Keelstone::WatchGap::beginning()));
        });
    } catch (const std::exception& error) {
        logger().error("Failed to note what a catch-up left unseen: %s", Platform::describe(error));
    }
}

void SessionWorker::noteCaughtUp(const StorageCoordinator* coordinator, const CatchUpRequest& request) {
    if (!request.since) {
        return;
    }
    try {
        m_dbQueue->write([&](Platform::Sql::Database& db) {
            // A watcher replaced meanwhile leaves the gaps alone: the rebuild that replaced
            // it, in a write before this one, noted what is owed since, and carried its
            // catch-up on where the new watcher keeps watching.
            {
                const Platform::MutexLocker lock(m_captureFolderCoordinatorMutex);
                if (m_captureFolderCoordinator.get() != coordinator) {
                    return;
                }
            }
            Keelstone::WatchGap::close(db, coordinator->captureFolder(), *request.since);
        });
    } catch (const std::exception& error) {
        logger().error("Failed to note a caught-up capture folder: %s", Platform::describe(error));
    }
}

bool SessionWorker::shotLocationCacheIsCurrent() const {
    return m_shotLocationCacheLiveFolders == (enableLiveFolders() ? 1 : 0);
}

std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 SessionWorker& worker,
                                                                 const std::optional<QString>& documentName,
                                                                 StorageCoordinator* predecessor) {
    if (!settings.captureFolder) {
        return nullptr;
    }
    return makeCaptureFolderCoordinator(*settings.captureFolder, settings, worker, documentName, predecessor);
}

namespace {

// Hands what a watcher tells to the worker, which outlives its watchers: it lets them go
// before its queue.
class WorkerListener final : public StorageCoordinator::Listener {
public:
    explicit WorkerListener(SessionWorker& worker)
        : m_worker(worker) {}

    void pendingChanged(const StorageCoordinator& watcher, int pending, bool catchingUp) override {
        m_worker.notePendingLiveEvents(&watcher, pending, catchingUp);
    }
    // A comparison runs on every open and after every loss of events: the user hears of
    // what it left out once.
    void skipped(const StorageCoordinator&, const QString& message, const QString& reason) override {
        m_worker.warnUserOnce(message, reason);
    }
    void writeFailed(const StorageCoordinator& watcher, const Platform::Sql::DatabaseError* error) override {
        m_worker.noteWriteFailure(&watcher, error);
    }
    void presenceChanged(const StorageCoordinator& watcher, bool present) override {
        m_worker.noteCaptureFolderPresence(&watcher, present);
    }
    void otherDiskAtFolder(const StorageCoordinator& watcher) override {
        m_worker.noteOtherDiskAtFolder(&watcher);
    }
    void caughtUp(const StorageCoordinator& watcher, const CatchUpRequest& request) override {
        m_worker.noteCaughtUp(&watcher, request);
    }
    void leftUnseen(const StorageCoordinator& watcher, const CatchUpRequest& request) override {
        m_worker.noteLeftUnseen(&watcher, request);
    }

private:
    SessionWorker& m_worker;
};

} // namespace

std::shared_ptr<StorageCoordinator>
makeCaptureFolderCoordinator(const QUrl& folder, const Keelstone::DocumentSettings& settings,
                             SessionWorker& worker, const std::optional<QString>& documentName,
                             StorageCoordinator* predecessor, StorageCoordinator::Whereabouts where) {
    StorageCoordinator::Options options;
    options.outputFolder = settings.outputFolder;
    options.documentName = documentName;
    options.shotlistUpdates = worker.enableLiveFolders();
    options.testFolderName = settings.testFolderName;
    options.predecessor = predecessor;
    options.where = std::move(where);
    options.clock = &worker.liveClock();
    options.listener = std::make_shared<WorkerListener>(worker);
    return StorageCoordinator::create(folder, worker.dbQueue(), std::move(options));
}

} // namespace Tessery
