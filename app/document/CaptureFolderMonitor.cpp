#include "app/document/CaptureFolderMonitor.h"

#include "app/document/DocumentEnvironment.h"
#include "app/document/OperationWarnings.h"
#include "app/document/WorkerLog.h"
#include "app/document/WorkerTasks.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <utility>

namespace Tessery {

namespace {

const Platform::Logger& contentViewLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ContentView"));
    return instance;
}

} // namespace

CaptureFolderMonitor::CaptureFolderMonitor(Platform::Sql::DatabaseQueue& queue,
                                           const DocumentEnvironment& environment, WorkerTasks& tasks,
                                           OperationWarnings& warnings, const WorkerState& state)
    : m_queue(queue)
    , m_environment(environment)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_state(state) {}

CaptureFolderMonitor::~CaptureFolderMonitor() {
    // Taken out under the lock its loop reads it with until the coordinator has stopped;
    // destroyed outside it, as stopping waits for that loop.
    std::shared_ptr<StorageCoordinator> coordinator;
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        coordinator = std::move(m_coordinator);
    }
    if (coordinator) {
        coordinator->discardPending();
    }
    coordinator.reset();
}

const LiveClock& CaptureFolderMonitor::liveClock() const {
    return *m_environment.clock;
}

void CaptureFolderMonitor::stop() {
    if (const std::shared_ptr<StorageCoordinator> coordinator = captureFolderCoordinator()) {
        coordinator->discardPending();
    }
    setCaptureFolderCoordinator(nullptr);
}

std::shared_ptr<StorageCoordinator> CaptureFolderMonitor::captureFolderCoordinator() const {
    const Platform::MutexLocker lock(m_coordinatorMutex);
    return m_coordinator;
}

void CaptureFolderMonitor::setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator) {
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        // The replaced one goes outside the lock: its event loop reports to this monitor
        // until it has ended.
        std::swap(m_coordinator, coordinator);
        // What a replaced watcher had still to do is the new one's to tell. Read under
        // the lock: a report of the new one cannot come in between and be overwritten.
        const StorageCoordinator* current = m_coordinator.get();
        storeLiveBacklog({current ? current->pendingFiles() : 0, current && current->catchingUp()});
    }
    announceCoordinatorChanged();
}

void CaptureFolderMonitor::announceCoordinatorChanged() {
    if (QThread::currentThread() == thread()) {
        emit captureFolderCoordinatorChanged();
        return;
    }
    // Dropped when the monitor has gone by then.
    QMetaObject::invokeMethod(
        this, [this] { emit captureFolderCoordinatorChanged(); }, Qt::QueuedConnection);
}

void CaptureFolderMonitor::notePendingLiveEvents(const StorageCoordinator* coordinator, int count,
                                                 bool catchingUp) {
    const Platform::MutexLocker lock(m_coordinatorMutex);
    // A replaced watcher drains its queue unseen: the count is the current one's.
    if (coordinator != m_coordinator.get()) {
        return;
    }
    storeLiveBacklog({count, catchingUp});
}

void CaptureFolderMonitor::storeLiveBacklog(LiveBacklog report) {
    const bool turned = m_liveBacklog.catchingUp != report.catchingUp;
    const bool found = report.catchingUp && report.pending > m_liveBacklog.pending;
    m_liveBacklog = report;
    // The start and end of a catch-up and the files it found are each announced, in
    // order, even within one turn of the event loop; a figure that only grew is one.
    if (turned) {
        m_liveBacklogMilestones.push_back({report, false});
    } else if (found) {
        if (!m_liveBacklogMilestones.empty() && m_liveBacklogMilestones.back().found &&
            m_liveBacklogMilestones.back().report.pending <= report.pending) {
            m_liveBacklogMilestones.back().report = report;
        } else {
            m_liveBacklogMilestones.push_back({report, true});
        }
    }
    if (std::exchange(m_liveBacklogPosted, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            Platform::assertMainThread();
            announceLiveBacklog();
        },
        Qt::QueuedConnection);
}

void CaptureFolderMonitor::announceLiveBacklog() {
    // The milestones and the latest report are taken together, so nothing announced
    // later is older than what was announced before it.
    std::vector<LiveBacklogMilestone> milestones;
    LiveBacklog latest;
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        m_liveBacklogPosted = false;
        milestones = std::exchange(m_liveBacklogMilestones, {});
        latest = m_liveBacklog;
    }
    for (const LiveBacklogMilestone& milestone : milestones) {
        announceLiveBacklog(milestone.report);
    }
    announceLiveBacklog(latest);
}

void CaptureFolderMonitor::announceLiveBacklog(LiveBacklog report) {
    // Both are stored before either is announced: an observer reads the pair.
    const bool pendingChanged = std::exchange(m_announcedPendingLiveEvents, report.pending) != report.pending;
    const bool catchingUpTurned =
        std::exchange(m_announcedCatchingUp, report.catchingUp) != report.catchingUp;
    if (pendingChanged) {
        emit pendingLiveEventsChanged(report.pending);
    }
    if (catchingUpTurned) {
        emit catchingUpChanged(report.catchingUp);
    }
}

std::shared_future<void> CaptureFolderMonitor::rebuildShotLocationCache(FailureLog logFailure) {
    return m_tasks.start([this, logFailure = std::move(logFailure)] {
        try {
            buildShotLocationCache();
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

void CaptureFolderMonitor::noteSkipped(const QString& message, const QString& reason) {
    m_warnings.warnUserOnce(message, reason);
}

QString CaptureFolderMonitor::writeFailureMessage() {
    return QStringLiteral("New capture files can’t be recorded.");
}

QString CaptureFolderMonitor::writeFailureResolution() {
    return QStringLiteral("New capture files are recorded again.");
}

void CaptureFolderMonitor::noteWriteFailure(const StorageCoordinator* coordinator,
                                            const Platform::Sql::DatabaseError* error) {
    if (error == nullptr) {
        // The user was told files can't be recorded: the same watcher has now recorded them.
        if (coordinator != nullptr && m_toldWriteFailure.compare_exchange_strong(coordinator, nullptr)) {
            m_warnings.warnUserResolved(
                writeFailureMessage(), writeFailureResolution(),
                QStringLiteral("The capture files that arrived while the document could not be written "
                               "are recorded."));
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
    m_warnings.warnUser(writeFailureMessage(), reason.join(u' '));
}

namespace {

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

QString folderText(const QUrl& folder) {
    return QDir::toNativeSeparators(folderKey(folder));
}

} // namespace

QString CaptureFolderMonitor::folderAwayMessage() {
    return QStringLiteral("The capture folder is no longer there.");
}

QString CaptureFolderMonitor::folderBackMessage() {
    return QStringLiteral("The capture folder is back.");
}

QString CaptureFolderMonitor::holdsNoneMessage(std::size_t counted) {
    return counted == 1 ? QStringLiteral("The capture folder does not hold the file counted in it.")
                        : QStringLiteral("The capture folder holds none of the %1 files counted in it.")
                              .arg(QLocale().toString(static_cast<qulonglong>(counted)));
}

void CaptureFolderMonitor::buildShotLocationCache() {
    workerLog().notice("Building shot location cache %s folder observation",
                       enableLiveFolders() ? QStringLiteral("with") : QStringLiteral("without"));
    // The replaced watcher goes only after the write: its event loop may be waiting for
    // this very write, and it drains its queue before it ends.
    // Taken inside the write, so two rebuilds in a row each replace the one before.
    std::shared_ptr<StorageCoordinator> previous;
    const bool liveFolders = enableLiveFolders();
    m_queue.write([&](Platform::Sql::Database& db) {
        // Taken once, inside the write: the settings are resolved and the shot folders
        // named by one location, and of two rebuilds the one that writes last builds for
        // the location the window reported last.
        const std::optional<QUrl> location = m_state.databaseURL();
        const std::optional<QString> name = Keelstone::documentName(location);
        const Keelstone::DocumentSettings settings =
            Keelstone::DocumentSettings::find(db, Keelstone::documentBaseURL(location));
        const FolderFound found = findCaptureFolder(settings);
        previous = captureFolderCoordinator();
        // The first build with an opened document's location: its capture folder, whichever
        // it is, may have changed while it was closed (since it was last saved).
        std::optional<CatchUpRequest> opening;
        if (location && m_catchUpOnFirstLocation.exchange(false)) {
            opening = openingCatchUp(*location);
        }
        const bool sameFolder =
            previous && found.folder && folderKey(previous->captureFolder()) == folderKey(*found.folder);
        // A folder left for another is owed what happens in it from now on, should it be
        // chosen again while the document is open.
        const auto leaveFolder = [&] {
            if (!previous || sameFolder) {
                return;
            }
            const std::optional<CatchUpRequest> owed =
                owedBy(*previous, CatchUpRequest::Cause::folderChosen, liveClock());
            const Platform::MutexLocker lock(m_owedCatchUpsMutex);
            const QString key = folderKey(previous->captureFolder());
            m_owedCatchUps.insert(key, *CatchUpRequest::earlier(owed, m_owedCatchUps.value(key)));
        };
        const auto owedToChosen = [&]() -> std::optional<CatchUpRequest> {
            const Platform::MutexLocker lock(m_owedCatchUpsMutex);
            const auto owed = m_owedCatchUps.constFind(folderKey(*found.folder));
            if (owed == m_owedCatchUps.constEnd()) {
                return std::nullopt;
            }
            return CatchUpRequest{owed->since, CatchUpRequest::Cause::folderChosen};
        };
        const auto forgetOwedToChosen = [&] {
            const Platform::MutexLocker lock(m_owedCatchUpsMutex);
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
                opening, sameFolder ? owedBy(*previous, CatchUpRequest::Cause::watchResumed, liveClock())
                                    : owedToChosen());
            leaveFolder();
            if (previous) {
                previous->stopMonitoring();
            }
            // A watcher that only looks for the folder, carrying the catch-up owed to it.
            std::shared_ptr<StorageCoordinator> looking = makeCaptureFolderCoordinator(
                *found.folder, settings, *this, name, nullptr, liveClock().currentDateTime());
            if (looking) {
                forgetOwedToChosen();
                if (owed) {
                    looking->oweCatchUp(*owed);
                }
                looking->startMonitoring();
            }
            setCaptureFolderCoordinator(looking);
            return;
        }
        // Made before the old one stops: over the same folder it takes over the old one's
        // stream, so that no file closed during the change goes unseen.
        std::shared_ptr<StorageCoordinator> coordinator =
            found.folder ? makeCaptureFolderCoordinator(*found.folder, settings, *this, name, previous.get())
                         : nullptr;
        if (previous) {
            previous->stopMonitoring();
            // The watch limit may not hold the watches of two folders at once.
            if (!coordinator && found.folder) {
                coordinator = makeCaptureFolderCoordinator(*found.folder, settings, *this, name, nullptr);
            }
        }
        std::optional<CatchUpRequest> catchUp;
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
                                 liveClock());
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
                coordinator->catchUp(catchUp->since, catchUp->cause, catchUp->countedUpTo);
            } else if (catchUp) {
                // A watcher that leaves capture files alone keeps it for the next one.
                coordinator->oweCatchUp(*catchUp);
            }
            // Whether the folder back is the one its files were counted in is the
            // catch-up's to tell.
            if (!checking) {
                noteFolderBack();
            }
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
    m_shotLocationCacheLiveFolders = liveFolders ? 1 : 0;
}

void CaptureFolderMonitor::noteFolderAtItsPath(const StorageCoordinator* coordinator) {
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        if (m_coordinator.get() != coordinator) {
            return;
        }
    }
    // The alert of its departure goes at once; whether it is the folder the files were
    // counted in, and so back, is for its catch-up to tell.
    if (m_toldFolderAway.load() && !m_awayWithdrawn.exchange(true)) {
        m_warnings.warningPassed(folderAwayMessage());
    }
}

void CaptureFolderMonitor::noteFolderBack() {
    m_awayWithdrawn = false;
    if (m_toldFolderAway.exchange(false)) {
        m_warnings.warnUserResolved(folderAwayMessage(), folderBackMessage());
    }
}

void CaptureFolderMonitor::noteFolderHoldsItsFiles(const QString& reason, std::uint64_t departuresBefore) {
    {
        // A departure told since the index looked at the folder is news after what it
        // counted: it stands, and no return is told.
        const Platform::MutexLocker presence(m_presenceMutex);
        if (m_departuresTold.load() == departuresBefore) {
            resolveDeparture(reason);
        } else {
            workerLog().notice(
                "The capture folder went after it was counted anew, keeping its departure told.");
        }
    }
    noteRowsCountedAnew();
}

void CaptureFolderMonitor::noteRowsCountedAnew() {
    // Every row is a file the folder holds: none is missing, and every one is evidence.
    QString toldMissing;
    {
        const Platform::MutexLocker lock(m_toldMissingMutex);
        toldMissing = std::exchange(m_toldMissing, QString());
    }
    if (!toldMissing.isEmpty()) {
        m_warnings.warningPassed(toldMissing);
    }
    if (const std::shared_ptr<StorageCoordinator> coordinator = captureFolderCoordinator()) {
        coordinator->countedAnew();
    }
}

QString CaptureFolderMonitor::takeToldHoldsNone() {
    const Platform::MutexLocker lock(m_toldHoldsNoneMutex);
    return std::exchange(m_toldHoldsNone, QString());
}

void CaptureFolderMonitor::resolveDeparture(const QString& reason) {
    m_awayWithdrawn = false;
    if (m_toldFolderAway.exchange(false)) {
        m_warnings.warnUserResolved(folderAwayMessage(), folderBackMessage(), reason);
    }
    if (const QString toldHoldsNone = takeToldHoldsNone(); !toldHoldsNone.isEmpty()) {
        m_warnings.warnUserResolved(
            toldHoldsNone, QStringLiteral("The capture folder holds the files counted in it again."), reason);
    }
}

QString CaptureFolderMonitor::beingCountedReason(CatchUpRequest::Cause cause) {
    switch (cause) {
    case CatchUpRequest::Cause::watchResumed:
        return QStringLiteral("What changed in it while it was away is being counted.");
    case CatchUpRequest::Cause::folderChosen:
        return QStringLiteral("What changed in it while another folder was chosen is being counted.");
    case CatchUpRequest::Cause::opening:
    case CatchUpRequest::Cause::reverting:
        return QStringLiteral("What changed in it while the document was closed is being counted.");
    case CatchUpRequest::Cause::monitoringOn:
        return QStringLiteral("What changed in it while it was not monitored is being counted.");
    case CatchUpRequest::Cause::failedWrites:
    case CatchUpRequest::Cause::lostEvents:
        break;
    }
    return QStringLiteral("What it holds that is not counted is being counted.");
}

void CaptureFolderMonitor::noteFolderCountedAnew(std::uint64_t departuresBefore) {
    // Counted anew with the user's word: nothing came back, so nothing is called a
    // return; what was told of the folder before it was counted no longer stands.
    {
        const Platform::MutexLocker presence(m_presenceMutex);
        if (m_departuresTold.load() != departuresBefore) {
            workerLog().notice(
                "The capture folder went after it was counted anew, keeping its departure told.");
        } else {
            m_awayWithdrawn = false;
            if (m_toldFolderAway.exchange(false)) {
                m_warnings.warningPassed(folderAwayMessage());
            }
            if (const QString toldHoldsNone = takeToldHoldsNone(); !toldHoldsNone.isEmpty()) {
                m_warnings.warningPassed(toldHoldsNone);
            }
        }
    }
    noteRowsCountedAnew();
}

void CaptureFolderMonitor::noteFolderChecked(const StorageCoordinator* coordinator,
                                             const CatchUpRequest& request, const FolderCheck& check) {
    // Taken before the watch's end is read: a departure told after it waits for what this
    // check tells, and one told before it is not taken for a return.
    const Platform::MutexLocker presence(m_presenceMutex);
    QUrl folder;
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        if (m_coordinator.get() != coordinator) {
            return;
        }
        // The folder went while it was compared: what the comparison saw is not there now,
        // and its departure stands.
        if (coordinator->watchEnded()) {
            workerLog().notice("The capture folder went while it was compared, telling nothing of it.");
            return;
        }
        folder = coordinator->captureFolder();
    }
    if (!check.holdsNone) {
        resolveDeparture(beingCountedReason(request.cause));
        // Files counted in a folder chosen before were never in this one: not news of it.
        if (request.cause != CatchUpRequest::Cause::folderChosen) {
            noteCountedFilesMissing(folder, check.missing);
        }
        return;
    }
    // What is at its path now is told instead of its departure.
    m_awayWithdrawn = false;
    if (m_toldFolderAway.exchange(false)) {
        m_warnings.warningPassed(folderAwayMessage());
    }
    const QString message = holdsNoneMessage(check.counted);
    {
        const Platform::MutexLocker lock(m_toldHoldsNoneMutex);
        if (m_toldHoldsNone == message) {
            return;
        }
        m_toldHoldsNone = message;
    }
    workerLog().error(
        "The capture folder holds none of the %lld files counted in it, counting nothing in it (%d)",
        static_cast<long long>(check.counted), static_cast<int>(request.cause));
    const QString files =
        check.notCounted == 0 ? QStringLiteral("The files counted before are kept.")
        : check.notCounted == 1
            ? QStringLiteral("The files counted before are kept, and the RAW file in it is not counted.")
            : QStringLiteral("The files counted before are kept, and the %1 RAW files in it are not counted.")
                  .arg(QLocale().toString(static_cast<qulonglong>(check.notCounted)));
    m_warnings.warnUser(
        message,
        QStringLiteral("“%1” may be another disk or card at its path, the bare mount point of a drive "
                       "that is away, or a folder made anew there. %2 If this is the folder to count, "
                       "choose Index Capture Folder to count it anew.")
            .arg(folderText(folder), files));
}

QString CaptureFolderMonitor::missingMessage(std::size_t missing) {
    return missing == 1 ? QStringLiteral("A file counted in the capture folder is no longer there.")
                        : QStringLiteral("%1 files counted in the capture folder are no longer there.")
                              .arg(QLocale().toString(static_cast<qulonglong>(missing)));
}

void CaptureFolderMonitor::noteCountedFilesMissing(const QUrl& folder, std::size_t missing) {
    // What was told stands until the folder is counted anew: files back at their paths
    // are no news, and a count that comes and goes is told once.
    if (missing == 0) {
        return;
    }
    const QString message = missingMessage(missing);
    QString told;
    {
        const Platform::MutexLocker lock(m_toldMissingMutex);
        if (m_toldMissing == message) {
            return;
        }
        told = std::exchange(m_toldMissing, message);
    }
    if (!told.isEmpty()) {
        m_warnings.warningPassed(told);
    }
    workerLog().error("%lld files counted in the capture folder are not at their paths, keeping them",
                      static_cast<long long>(missing));
    m_warnings.warnUser(
        message,
        QStringLiteral("“%1” no longer holds %2 at the path it was counted at: removed, moved or renamed "
                       "while it was not watched. The document keeps %3 as counted. To count the folder "
                       "as it is now, choose Index Capture Folder.")
            .arg(folderText(folder), missing == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                 missing == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

QString CaptureFolderMonitor::filesHiddenMessage() {
    return QStringLiteral("Files written where the capture folder was are hidden by its disk.");
}

void CaptureFolderMonitor::noteFilesHidden(const StorageCoordinator* coordinator, std::size_t files) {
    QUrl folder;
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        if (m_coordinator.get() != coordinator) {
            return;
        }
        folder = coordinator->captureFolder();
    }
    const QString count =
        files == 1
            ? QStringLiteral("One RAW file was")
            : QStringLiteral("%1 RAW files were").arg(QLocale().toString(static_cast<qulonglong>(files)));
    m_warnings.warnUser(
        filesHiddenMessage(),
        QStringLiteral("%1 written to “%2” while its disk was away, into the folder beneath the disk's "
                       "mount point. The disk now mounted there hides them; any counted as they arrived are "
                       "no longer there. Unmount the disk to reach them, and copy them onto it.")
            .arg(count, folderText(folder)));
}

void CaptureFolderMonitor::noteCaptureFolderPresence(const StorageCoordinator* coordinator, bool present) {
    if (present) {
        noteFolderAtItsPath(coordinator);
        // A new watch of the folder back at its path, catching up from when the last ended.
        Platform::runOnMain([monitor = QPointer<CaptureFolderMonitor>(this), coordinator] {
            if (monitor && monitor->captureFolderCoordinator().get() == coordinator) {
                workerLog().notice("The capture folder is back, watching it anew.");
                monitor->rebuildShotLocationCache();
            }
        });
        return;
    }
    // Compared, never held: this runs on the watcher's own loop, which its destructor
    // waits for. A reference taken here could be the last one once the worker let the
    // watcher go meanwhile, leaving the watcher to end on its own loop and the worker to
    // close its queue under it.
    QUrl folder;
    {
        const Platform::MutexLocker lock(m_coordinatorMutex);
        if (m_coordinator.get() != coordinator) {
            return;
        }
        folder = coordinator->captureFolder();
    }
    // One alert per departure, however many watchers look for the folder meanwhile; that
    // it was back, or held none of its files, has passed. An alert taken down as a folder
    // was at its path again is told again.
    {
        const Platform::MutexLocker presence(m_presenceMutex);
        const bool withdrawn = m_awayWithdrawn.exchange(false);
        if (m_toldFolderAway.exchange(true) && !withdrawn) {
            return;
        }
        ++m_departuresTold;
    }
    const QString toldHoldsNone = takeToldHoldsNone();
    m_warnings.warningPassed(folderBackMessage());
    if (!toldHoldsNone.isEmpty()) {
        m_warnings.warningPassed(toldHoldsNone);
    }
    m_warnings.warnUser(
        folderAwayMessage(),
        QStringLiteral("“%1” was removed, or the disk that holds it was disconnected. Files are counted "
                       "again as soon as it is back.")
            .arg(folderText(folder)));
}

bool CaptureFolderMonitor::shotLocationCacheIsCurrent() const {
    return m_shotLocationCacheLiveFolders == (enableLiveFolders() ? 1 : 0);
}

std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 CaptureFolderMonitor& monitor,
                                                                 const std::optional<QString>& documentName,
                                                                 StorageCoordinator* predecessor) {
    if (!settings.captureFolder) {
        return nullptr;
    }
    return makeCaptureFolderCoordinator(*settings.captureFolder, settings, monitor, documentName,
                                        predecessor);
}

namespace {

// Hands what a watcher tells to the monitor, which outlives its watchers: it lets them go
// before the worker's queue.
class MonitorListener final : public StorageCoordinator::Listener {
public:
    explicit MonitorListener(CaptureFolderMonitor& monitor)
        : m_monitor(monitor) {}

    void pendingChanged(const StorageCoordinator& watcher, int pending, bool catchingUp) override {
        m_monitor.notePendingLiveEvents(&watcher, pending, catchingUp);
    }
    // A comparison runs on every open and after every loss of events: the user hears of
    // what it left out once.
    void skipped(const StorageCoordinator&, const QString& message, const QString& reason) override {
        m_monitor.noteSkipped(message, reason);
    }
    void writeFailed(const StorageCoordinator& watcher, const Platform::Sql::DatabaseError* error) override {
        m_monitor.noteWriteFailure(&watcher, error);
    }
    void presenceChanged(const StorageCoordinator& watcher, bool present) override {
        m_monitor.noteCaptureFolderPresence(&watcher, present);
    }
    void folderChecked(const StorageCoordinator& watcher, const CatchUpRequest& request,
                       const FolderCheck& check) override {
        m_monitor.noteFolderChecked(&watcher, request, check);
    }
    void filesHidden(const StorageCoordinator& watcher, std::size_t files) override {
        m_monitor.noteFilesHidden(&watcher, files);
    }

private:
    CaptureFolderMonitor& m_monitor;
};

} // namespace

std::shared_ptr<StorageCoordinator>
makeCaptureFolderCoordinator(const QUrl& folder, const Keelstone::DocumentSettings& settings,
                             CaptureFolderMonitor& monitor, const std::optional<QString>& documentName,
                             StorageCoordinator* predecessor, std::optional<QDateTime> awaySince) {
    StorageCoordinator::Options options;
    options.outputFolder = settings.outputFolder;
    options.documentName = documentName;
    options.shotlistUpdates = monitor.enableLiveFolders();
    options.testFolderName = settings.testFolderName;
    options.predecessor = predecessor;
    options.awaySince = std::move(awaySince);
    options.clock = &monitor.liveClock();
    options.makeStream = monitor.environment().makeStream;
    options.listener = monitor.environment().listenerBeside(std::make_shared<MonitorListener>(monitor));
    return StorageCoordinator::create(folder, monitor.queue(), std::move(options));
}

} // namespace Tessery
