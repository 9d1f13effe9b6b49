#include "app/document/worker/CaptureFolderRebuild.h"

#include "app/document/DocumentEnvironment.h"
#include "app/document/worker/CaptureFolderNews.h"
#include "app/document/worker/CaptureFolderWatch.h"
#include "app/document/worker/LiveBacklog.h"
#include "app/document/worker/OnMainWhile.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerState.h"
#include "app/document/worker/WorkerTasks.h"
#include "app/live/LiveClock.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/volumes/VolumeIdentity.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <utility>

namespace Tessery {

namespace {

const Platform::Logger& contentViewLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ContentView"));
    return instance;
}

// What the watch of `previous` leaves owed to its folder now that it ends: what happened
// there since its watch ended by itself, else since now on `clock` (a second early, so
// that a file written in the same instant is read again rather than missed), and the
// catch-up it had not finished or was owed.
std::optional<CatchUpRequest> owedBy(const StorageCoordinator& previous, CatchUpRequest::Cause cause,
                                     const LiveClock& clock) {
    std::optional<CatchUpRequest> owed = CatchUpRequest::earlier(
        CatchUpRequest{previous.watchEnded().value_or(clock.currentDateTime()).addSecs(-1), cause},
        previous.unfinishedCatchUp());
    owed->cause = cause;
    return owed;
}

// The capture folder as a rebuild finds it.
struct FolderFound {
    // Resolved, or the path it was last known at when it is not there.
    std::optional<QUrl> folder;
    bool away = false;
};

FolderFound findCaptureFolder(const Keelstone::DocumentSettings& settings) {
    FolderFound found;
    if (settings.captureFolder) {
        found.folder = settings.captureFolder;
    } else if (settings.captureFolderUnresolved && !settings.captureFolderUnresolved->path.isEmpty()) {
        found.folder = QUrl::fromLocalFile(settings.captureFolderUnresolved->path);
        found.away = true;
    }
    return found;
}

// A folder as the catch-ups owed to it are kept: its local path without a trailing "/".
QString folderKey(const QUrl& folder) {
    return QDir::cleanPath(folder.toLocalFile());
}

// Hands what a watcher tells to the backlog and the news, which outlive its watchers (the
// worker lets them go before its queue), and has a folder back at its path watched anew.
class WatcherListener final : public StorageCoordinator::Listener {
public:
    WatcherListener(CaptureFolderRebuild& cache, CaptureFolderWatch& watch, LiveBacklog& backlog,
                    CaptureFolderNews& news)
        : m_cache(cache)
        , m_watch(watch)
        , m_backlog(backlog)
        , m_news(news) {}

    void pendingChanged(const StorageCoordinator& watcher, int pending, bool catchingUp) override {
        m_backlog.note(&watcher, pending, catchingUp);
    }
    // A comparison runs on every open and after every loss of events: the user hears of
    // what it left out once.
    void skipped(const StorageCoordinator&, const QString& message, const QString& reason) override {
        m_news.noteSkipped(message, reason);
    }
    void writeFailed(const StorageCoordinator& watcher, const Platform::Sql::DatabaseError* error) override {
        m_news.noteWriteFailure(&watcher, error);
    }
    void presenceChanged(const StorageCoordinator& watcher, bool present) override {
        if (!present) {
            m_news.noteFolderAway(&watcher);
            return;
        }
        m_news.noteFolderAtItsPath(&watcher);
        // A new watch of the folder back at its path, catching up from when the last ended;
        // asked on main, where a watcher made to look for its folder is current by then.
        onMainWhile<CaptureFolderRebuild>(m_cache, [watch = QPointer<CaptureFolderWatch>(&m_watch),
                                                    watcher = &watcher](CaptureFolderRebuild& cache) {
            if (watch && watch->coordinator().get() == watcher) {
                workerLog().notice("The capture folder is back, watching it anew.");
                cache.rebuildShotLocationCache();
            }
        });
    }
    void folderChecked(const StorageCoordinator& watcher, const CatchUpRequest& request,
                       const FolderCheck& check) override {
        m_news.noteFolderChecked(&watcher, request, check);
    }
    void filesHidden(const StorageCoordinator& watcher, std::size_t files) override {
        m_news.noteFilesHidden(&watcher, files);
    }

private:
    CaptureFolderRebuild& m_cache;
    CaptureFolderWatch& m_watch;
    LiveBacklog& m_backlog;
    CaptureFolderNews& m_news;
};

} // namespace

CaptureFolderRebuild::CaptureFolderRebuild(Platform::Sql::DatabaseQueue& queue,
                                           const DocumentEnvironment& environment, WorkerTasks& tasks,
                                           const WorkerState& state, LiveBacklog& backlog,
                                           CaptureFolderWatch& watch, CaptureFolderNews& news)
    : m_queue(queue)
    , m_environment(environment)
    , m_tasks(tasks)
    , m_state(state)
    , m_backlog(backlog)
    , m_watch(watch)
    , m_news(news) {}

std::shared_future<void> CaptureFolderRebuild::rebuildShotLocationCache(FailureLog logFailure) {
    return m_tasks.start([this, logFailure = std::move(logFailure)] {
        try {
            build();
        } catch (const std::exception& error) {
            if (logFailure) {
                logFailure(error);
            } else {
                contentViewLogger().error("Failed to rebuild cache with error: %s",
                                          Platform::describe(error));
            }
        }
    });
}

void CaptureFolderRebuild::build() {
    workerLog().notice("Building shot location cache %s folder observation",
                       m_state.enableLiveFolders() ? QStringLiteral("with") : QStringLiteral("without"));
    // The replaced watcher goes only after the write: its event loop may be waiting for
    // this very write, and it drains its queue before it ends.
    // Taken inside the write, so two rebuilds in a row each replace the one before.
    std::shared_ptr<StorageCoordinator> previous;
    const bool liveFolders = m_state.enableLiveFolders();
    m_queue.write([&](Platform::Sql::Database& db) {
        // Taken once, inside the write: the settings are resolved and the shot folders
        // named by one location, and of two rebuilds the one that writes last builds for
        // the location the window reported last.
        const std::optional<QUrl> location = m_state.databaseURL();
        const std::optional<QString> name = Keelstone::documentName(location);
        const Keelstone::DocumentSettings settings =
            Keelstone::DocumentSettings::find(db, Keelstone::documentBaseURL(location));
        const FolderFound found = findCaptureFolder(settings);
        previous = m_watch.coordinator();
        // The first build with an opened document's location: its capture folder, whichever
        // it is, may have changed while it was closed (since it was last saved).
        std::optional<CatchUpRequest> opening;
        if (location && m_catchUpOnFirstLocation.exchange(false)) {
            opening = openingCatchUp(*location);
        }
        const bool sameFolder =
            previous && found.folder && folderKey(previous->captureFolder()) == folderKey(*found.folder);
        // A folder the document is given (chosen, or its first) is the one its rows are
        // counted in from now on; the one an opened document finds is held to the one
        // recorded for it.
        if (found.folder && !found.away && !opening && !m_catchUpOnFirstLocation && !sameFolder) {
            m_countedFolder->recordFolderAt(found.folder->toLocalFile());
        }
        // A folder left for another is owed what happens in it from now on, should it be
        // chosen again while the document is open.
        const auto leaveFolder = [&] {
            if (!previous || sameFolder) {
                return;
            }
            const std::optional<CatchUpRequest> owed =
                owedBy(*previous, CatchUpRequest::Cause::folderChosen, *m_environment.clock);
            const Platform::MutexLocker lock(m_owedMutex);
            const QString key = folderKey(previous->captureFolder());
            m_owedCatchUps.insert(key, *CatchUpRequest::earlier(owed, m_owedCatchUps.value(key)));
        };
        const auto owedToChosen = [&]() -> std::optional<CatchUpRequest> {
            const Platform::MutexLocker lock(m_owedMutex);
            const auto owed = m_owedCatchUps.constFind(folderKey(*found.folder));
            if (owed == m_owedCatchUps.constEnd()) {
                return std::nullopt;
            }
            return CatchUpRequest{owed->since, CatchUpRequest::Cause::folderChosen};
        };
        const auto forgetOwedToChosen = [&] {
            const Platform::MutexLocker lock(m_owedMutex);
            m_owedCatchUps.remove(folderKey(*found.folder));
        };
        if (found.away) {
            if (sameFolder && (previous->madeAway() || previous->watchEnded())) {
                // Its folder is still away: the watcher that lost it goes on looking for it,
                // owing what it would have caught up with.
                if (opening) {
                    previous->oweCatchUp(*opening);
                }
                previous.reset();
                return;
            }
            const std::optional<CatchUpRequest> owed = CatchUpRequest::earlier(
                opening, sameFolder
                             ? owedBy(*previous, CatchUpRequest::Cause::watchResumed, *m_environment.clock)
                             : owedToChosen());
            leaveFolder();
            if (previous) {
                previous->stopMonitoring();
            }
            // A watcher that only looks for the folder, carrying the catch-up owed to it and
            // what was known of where its files were counted.
            std::shared_ptr<StorageCoordinator> looking =
                makeWatcher(*found.folder, settings, name, sameFolder ? previous.get() : nullptr,
                            m_environment.clock->currentDateTime());
            if (looking) {
                forgetOwedToChosen();
                if (owed) {
                    looking->oweCatchUp(*owed);
                }
                looking->startMonitoring();
            }
            m_watch.replace(looking);
            return;
        }
        // Made before the old one stops: over the same folder it takes over the old one's
        // stream, so that no file closed during the change goes unseen.
        std::shared_ptr<StorageCoordinator> coordinator =
            found.folder ? makeWatcher(*found.folder, settings, name, previous.get()) : nullptr;
        if (previous) {
            previous->stopMonitoring();
            // The watch limit may not hold the watches of two folders at once.
            if (!coordinator && found.folder) {
                coordinator = makeWatcher(*found.folder, settings, name, previous.get());
            }
        }
        std::optional<CatchUpRequest> catchUp;
        bool provenBack = false;
        if (sameFolder) {
            // Watching for the shotlist goes on without a break only in a watcher that took
            // the stream over from one that updated the shotlist, and updates it too.
            // Otherwise what happened since the old watch ended, or capture files were last
            // looked after, is owed.
            if (coordinator && coordinator->tookOverStream() && previous->shotlistUpdates() &&
                coordinator->shotlistUpdates()) {
                catchUp = previous->unfinishedCatchUp();
            } else {
                catchUp = owedBy(*previous,
                                 previous->shotlistUpdates() ? CatchUpRequest::Cause::watchResumed
                                                             : CatchUpRequest::Cause::monitoringOn,
                                 *m_environment.clock);
            }
            // Its watch ended (the folder went, or another took its path), or the document
            // was opened while it was away: what is at the path now is the folder back only
            // if its disk says it is the one the files were counted in, as recorded with the
            // document's state, else as last found in this session; else it may be another,
            // and what arrives in it waits to be told.
            if (catchUp && previous->watchEnded()) {
                std::optional<Platform::FolderIdentity> countedIn = m_countedFolder->identity();
                if (!countedIn) {
                    countedIn = previous->countedIn();
                }
                const std::optional<Platform::FolderIdentity> now =
                    coordinator ? coordinator->folderIdentity() : std::nullopt;
                provenBack =
                    countedIn && now && now->compare(*countedIn) == Platform::FolderIdentity::Sameness::same;
                catchUp->inDoubt = !provenBack;
            }
        } else {
            leaveFolder();
            // A folder watched before in this session is owed what happened since.
            catchUp = found.folder ? owedToChosen() : std::nullopt;
        }
        // Whichever folder the document holds when opened catches up with what changed
        // while it was closed.
        catchUp = CatchUpRequest::earlier(opening, catchUp);
        if (coordinator) {
            if (!sameFolder) {
                forgetOwedToChosen();
            }
            coordinator->startMonitoring();
            const bool checking = catchUp && coordinator->shotlistUpdates();
            if (checking) {
                coordinator->catchUp(catchUp->since, catchUp->cause, catchUp->countedUpTo, catchUp->inDoubt);
            } else if (catchUp) {
                // A watcher that leaves capture files alone keeps it for the next one.
                coordinator->oweCatchUp(*catchUp);
            }
            // Whether the folder back is the one its files were counted in is the
            // catch-up's to tell, unless its disk told already.
            if (!checking) {
                m_news.noteFolderBack();
            } else if (provenBack) {
                m_news.noteFolderBack(CaptureFolderNews::beingCountedReason(catchUp->cause));
            }
            // Counting begins in the folder it watches.
            if (!catchUp) {
                coordinator->takeAsCountedIn();
            }
        }
        m_watch.replace(coordinator);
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
                workerLog().error("Not caching a folder for shot %ld: %s", shot.id.value_or(0),
                                  Platform::describe(error));
                Keelstone::ShotURL::remove(shot.id.value_or(0), db);
                continue;
            }
            const bool exists = QFileInfo::exists(folder.toLocalFile());
            workerLog().debug("Caching URL for shot %ld %s", shot.id.value_or(0), folder.toLocalFile());
            Keelstone::ShotURL(shot.id.value_or(0), folder, exists).save(db);
        }
    });
    m_builtWithLiveFolders = liveFolders ? 1 : 0;
}

bool CaptureFolderRebuild::isCurrent() const {
    return m_builtWithLiveFolders == (m_state.enableLiveFolders() ? 1 : 0);
}

void CaptureFolderRebuild::noteOpenedFromFile(const QUuid& document) {
    {
        const Platform::MutexLocker lock(m_owedMutex);
        m_openedDocument = document;
    }
    m_catchUpOnFirstLocation = true;
}

CatchUpRequest CaptureFolderRebuild::openingCatchUp(const QUrl& location) {
    const QString path = location.toLocalFile();
    const QFileInfo saved(path);
    std::optional<QDateTime> since = saved.exists() ? std::optional(saved.lastModified()) : std::nullopt;
    std::optional<QUuid> document;
    {
        const Platform::MutexLocker lock(m_owedMutex);
        document = m_openedDocument;
    }
    std::optional<OwedCatchUps::Owed> owed;
    if (const std::optional<OwedCatchUps::DocumentFile> file =
            document ? OwedCatchUps::fileAt(*document, path) : std::nullopt) {
        owed = OwedCatchUps::kept(*file);
        noteKept(path, *file);
    }
    if (owed) {
        if (since && owed->since < *since) {
            since = owed->since;
        }
        // Nothing kept of the folder counted in: a document kept so before, whose folder is
        // taken for the one counted in as long as its files' shape says so.
        m_countedFolder->record(owed->countedIn);
        if (owed->countedUpTo) {
            m_countedFolder->boundCounted(*owed->countedUpTo);
        }
    }
    return CatchUpRequest{std::move(since),
                          m_openedByRevert ? CatchUpRequest::Cause::reverting
                                           : CatchUpRequest::Cause::opening,
                          owed ? owed->countedUpTo : std::nullopt};
}

OwedCatchUps::Owed CaptureFolderRebuild::owedNow() const {
    OwedCatchUps::Owed owed;
    owed.since = m_watch.owedCatchUpSince();
    owed.countedUpTo = m_countedFolder->countedUpTo();
    if (const std::shared_ptr<StorageCoordinator> watcher = m_watch.coordinator()) {
        if (const std::optional<CatchUpRequest> unfinished = watcher->unfinishedCatchUp()) {
            owed.countedUpTo = CatchUpRequest::fewer(owed.countedUpTo, unfinished->countedUpTo);
        }
    }
    owed.countedIn = m_countedFolder->identity();
    return owed;
}

std::optional<OwedCatchUps::DocumentFile> CaptureFolderRebuild::keptFileAt(const QString& path) const {
    const Platform::MutexLocker lock(m_owedMutex);
    if (!m_keptFile || m_keptFile->first != QDir::cleanPath(path)) {
        return std::nullopt;
    }
    return m_keptFile->second;
}

void CaptureFolderRebuild::noteKept(const QString& path, const OwedCatchUps::DocumentFile& file) {
    const Platform::MutexLocker lock(m_owedMutex);
    m_keptFile = std::pair(QDir::cleanPath(path), file);
}

std::shared_ptr<StorageCoordinator>
CaptureFolderRebuild::makeWatcher(const Keelstone::DocumentSettings& settings,
                                  const std::optional<QString>& documentName,
                                  StorageCoordinator* predecessor) {
    if (!settings.captureFolder) {
        return nullptr;
    }
    return makeWatcher(*settings.captureFolder, settings, documentName, predecessor);
}

std::shared_ptr<StorageCoordinator>
CaptureFolderRebuild::makeWatcher(const QUrl& folder, const Keelstone::DocumentSettings& settings,
                                  const std::optional<QString>& documentName, StorageCoordinator* predecessor,
                                  std::optional<QDateTime> awaySince) {
    StorageCoordinator::Options options;
    options.outputFolder = settings.outputFolder;
    options.documentName = documentName;
    options.shotlistUpdates = m_state.enableLiveFolders();
    options.testFolderName = settings.testFolderName;
    options.predecessor = predecessor;
    options.awaySince = std::move(awaySince);
    options.clock = m_environment.clock;
    options.makeStream = m_environment.makeStream;
    options.listener =
        m_environment.listenerBeside(std::make_shared<WatcherListener>(*this, m_watch, m_backlog, m_news));
    options.countedFolder = m_countedFolder;
    return StorageCoordinator::create(folder, m_queue, std::move(options));
}

} // namespace Tessery
