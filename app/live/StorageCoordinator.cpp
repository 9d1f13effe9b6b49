#include "app/live/StorageCoordinator.h"

#include "app/live/CatchUpRun.h"
#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveBatchWriter.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LiveLogger.h"
#include "app/live/LivePaths.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWork.h"
#include "app/live/LiveWriteRetry.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <atomic>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    return liveLogger();
}

QString folderPath(const QUrl& folder) {
    QString path = folder.toLocalFile();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

} // namespace

const std::chrono::milliseconds StorageCoordinator::batchWindow = LiveBatchLimits::batchWindow;
const std::chrono::milliseconds StorageCoordinator::writeRetryInterval = LiveWriteRetry::interval;

// The watcher's rooms: what its events are to it, the count of what it has still to write,
// the retry of failed writes, the writes, the stream, the folder's presence, the event loop
// and the catch-ups.
struct StorageCoordinator::Rooms {
    Rooms(const QUrl& captureFolder, Platform::Sql::DatabaseQueue& dbQueue, const Options& options)
        : captureFolderPath(folderPath(captureFolder))
        , clock(*options.clock)
        , scope{captureFolderPath, options.shotlistUpdates}
        , pending(clock)
        , retry(lastComponent(captureFolder), clock)
        , writer(captureFolderPath, options.outputFolder, options.documentName, options.testFolderName,
                 dbQueue)
        , batchWriter(dbQueue, writer, clock)
        , catchUp(std::make_unique<LiveCatchUp>(lastComponent(captureFolder), captureFolderPath,
                                                options.testFolderName, options.shotlistUpdates, dbQueue,
                                                retry, stopping, options.countedFolder)) {}

    // Stops the stream, unless it was handed over, and ends the reports of this watcher.
    void stopStream() EXCLUDES(streamMutex);
    // Gives the stream to the watcher replacing this one when it watches `folder` and
    // still runs; nullptr otherwise.
    std::shared_ptr<LiveEventStream> handOverStream(const QUrl& captureFolder, const QUrl& folder)
        EXCLUDES(streamMutex);

    QString captureFolderPath; // ends with "/"
    const LiveClock& clock;
    // What its events are to it (see LiveEventPlan).
    LiveEventScope scope;
    // Events received and not yet written, and the files a catch-up has still to write.
    LivePendingCount pending;
    LiveWriteRetry retry;
    LiveEventWriter writer;
    LiveBatchWriter batchWriter;
    std::shared_ptr<LiveEventStream> stream;
    // Keeps the stream's hand-over and the watcher's own stop from crossing. Taken over the
    // folder presence's lock.
    mutable Platform::Mutex streamMutex ACQUIRED_BEFORE(LiveFolderPresence::m_mutex);
    bool handedOver GUARDED_BY(streamMutex) = false;
    // A catch-up ends at its next file once monitoring stops: the next open starts again.
    // Set by stopStream() on the thread stopping the watcher; read by the loop, a
    // comparison's task and a successor taking the stream over.
    std::atomic<bool> stopping{false};
    std::unique_ptr<LiveFolderPresence> presence;
    // The folder the stored files were last found in (see countedIn()). Written by the
    // rebuild, a comparison's task and an index's task.
    mutable Platform::Mutex countedInMutex;
    std::optional<Platform::FolderIdentity> countedIn GUARDED_BY(countedInMutex);
    void setCountedIn(std::optional<Platform::FolderIdentity> folder) EXCLUDES(countedInMutex) {
        if (folder) {
            const Platform::MutexLocker lock(countedInMutex);
            countedIn = std::move(folder);
        }
    }
    // The RAW files in the folder that are not counted, when its last comparison found it
    // holding none of the counted ones (-1 otherwise): what a disk mounted over it hides,
    // with what arrived since. Written by a comparison's task (or the loop), read by the loop.
    std::atomic<std::int64_t> uncounted{-1};
    std::unique_ptr<LiveEventLoop> loop;
    // The catch-ups and rescans, on the event loop; the task of one that runs wakes the
    // loop, so it goes first.
    std::unique_ptr<LiveCatchUp> catchUp;
};

void StorageCoordinator::setCatchUpComparedHookForTesting(std::function<void()> hook) {
    CatchUpRun::setComparedHookForTesting(std::move(hook));
}

void StorageCoordinator::setFolderLookedHookForTesting(std::function<void()> hook) {
    LiveFolderPresence::setLookedHookForTesting(std::move(hook));
}

std::shared_ptr<StorageCoordinator>
StorageCoordinator::create(QUrl captureFolder, Platform::Sql::DatabaseQueue& dbQueue, Options options) {
    try {
        return std::make_shared<StorageCoordinator>(Private{}, std::move(captureFolder), dbQueue,
                                                    std::move(options));
    } catch (const Platform::Error&) {
        return nullptr;
    }
}

StorageCoordinator::StorageCoordinator(Private, QUrl captureFolder, Platform::Sql::DatabaseQueue& dbQueue,
                                       Options options)
    : m_captureFolder(std::move(captureFolder))
    , m_outputFolder(options.outputFolder)
    , m_documentName(options.documentName)
    , m_shotlistUpdates(options.shotlistUpdates)
    , m_rooms(std::make_unique<Rooms>(m_captureFolder, dbQueue, options)) {
    Rooms& rooms = *m_rooms;
    // inotify keeps no history: a new stream sees nothing of what happens before its
    // watches are in place, so the running one is taken over instead.
    StorageCoordinator* predecessor = options.predecessor;
    m_madeAway = options.awaySince.has_value();
    rooms.stream = predecessor && !m_madeAway
                       ? predecessor->m_rooms->handOverStream(predecessor->m_captureFolder, m_captureFolder)
                       : nullptr;
    const bool takenOver = rooms.stream != nullptr;
    m_tookOver = takenOver;
    // The folder the stream watches, to tell it from one that takes its path later.
    rooms.presence = std::make_unique<LiveFolderPresence>(
        rooms.captureFolderPath, takenOver ? predecessor->m_rooms->presence.get() : nullptr,
        options.awaySince, rooms.clock);
    // What the watcher before it over the same path knew of where the files were counted.
    if (predecessor && predecessor->m_captureFolder == m_captureFolder) {
        rooms.setCountedIn(predecessor->countedIn());
    }
    // Every room tells the listener, from before the loop can tell anything.
    if (const std::shared_ptr<Listener> listener = options.listener) {
        rooms.pending.setHandler([this, listener](int pending, bool catchingUp) {
            listener->pendingChanged(*this, pending, catchingUp);
        });
        rooms.retry.setHandler([this, listener](const Platform::Sql::DatabaseError* error) {
            listener->writeFailed(*this, error);
        });
        rooms.presence->setHandler(
            [this, listener](bool present) { listener->presenceChanged(*this, present); });
        rooms.catchUp->setSkippedHandler([this, listener](const QString& message, const QString& reason) {
            listener->skipped(*this, message, reason);
        });
        rooms.presence->setHiddenHandler(
            [this, listener](std::size_t files) { listener->filesHidden(*this, files); });
    }
    rooms.catchUp->setFolderAway([&rooms] { return rooms.presence->watchedAway(); });
    rooms.presence->setUncountedFiles([&rooms]() -> std::optional<std::size_t> {
        const std::int64_t uncounted = rooms.uncounted;
        return uncounted < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(uncounted));
    });
    rooms.catchUp->setCheckedHandler(
        [this, &rooms, listener = options.listener](const CatchUpRequest& request, FolderCheck check) {
            if (const std::optional<Platform::FolderIdentity> countedIn = this->countedIn();
                countedIn && rooms.presence->identity()) {
                switch (rooms.presence->identity()->compare(*countedIn)) {
                case Platform::FolderIdentity::Sameness::same:
                    check.disk = FolderCheck::Disk::countedIn;
                    break;
                case Platform::FolderIdentity::Sameness::other:
                    check.disk = FolderCheck::Disk::another;
                    break;
                case Platform::FolderIdentity::Sameness::unknown:
                    break;
                }
            }
            rooms.presence->noteCompared();
            rooms.uncounted = check.holdsNone ? static_cast<std::int64_t>(check.notCounted) : -1;
            if (!check.holdsNone) {
                rooms.setCountedIn(rooms.presence->identity());
            }
            if (listener) {
                listener->folderChecked(*this, request, check);
            }
        });
    std::shared_future<void> predecessorDrained;
    if (takenOver) {
        predecessorDrained = predecessor->m_rooms->loop->drained();
    } else if (m_madeAway) {
        rooms.stream = LiveEventStream::none();
    } else {
        rooms.stream = options.makeStream ? options.makeStream(m_captureFolder)
                                          : LiveEventStream::watching(m_captureFolder);
    }
    if (!rooms.stream) {
        logger().error("Could not create a stream for %s!", lastComponent(m_captureFolder));
        throw Platform::Error(QStringLiteral("Could not create a stream"));
    }
    // Subscribed before the stream can start, so that no early batch finds nobody.
    rooms.loop = std::make_unique<LiveEventLoop>(rooms.batchWriter, *rooms.catchUp, *rooms.presence,
                                                 rooms.pending, rooms.retry, rooms.stopping, rooms.scope,
                                                 rooms.clock, std::move(predecessorDrained));
    rooms.stream->setGroupHandler(
        [&rooms](const Driftwatch::EventGroup& group) { rooms.loop->receive(group); });
    rooms.loop->start();
}

StorageCoordinator::~StorageCoordinator() {
    m_rooms->stopStream();
    m_rooms->loop->close();
    m_rooms->loop->join();
}

void StorageCoordinator::Rooms::stopStream() {
    const Platform::MutexLocker lock(streamMutex);
    stopping = true;
    pending.silence();
    // A stream handed over goes on for the watcher that took it.
    if (!handedOver) {
        stream->stop();
    }
}

std::shared_ptr<LiveEventStream> StorageCoordinator::Rooms::handOverStream(const QUrl& captureFolder,
                                                                           const QUrl& folder) {
    const Platform::MutexLocker lock(streamMutex);
    // A stream whose watch ended sees nothing of the folder back at its path.
    if (handedOver || stopping || folder != captureFolder || !stream->isRunning() || presence->watchEnded()) {
        return nullptr;
    }
    handedOver = true;
    return stream;
}

bool StorageCoordinator::isRunning() const {
    const Platform::MutexLocker lock(m_rooms->streamMutex);
    return !m_rooms->handedOver && m_rooms->stream->isRunning() && !m_rooms->presence->watchEnded();
}

std::optional<QDateTime> StorageCoordinator::watchEnded() const {
    return m_rooms->presence->watchEnded();
}

void StorageCoordinator::startMonitoring() {
    logger().notice("Beginning to monitor %s", lastComponent(m_captureFolder));
    m_rooms->stream->start();
}

void StorageCoordinator::stopMonitoring() {
    logger().notice("Stopping monitoring %s", lastComponent(m_captureFolder));
    m_rooms->stopStream();
    m_rooms->loop->close();
}

void StorageCoordinator::discardPending() {
    logger().notice("Stopping monitoring %s, dropping %d file events not yet written",
                    lastComponent(m_captureFolder), m_rooms->pending.events());
    m_rooms->stopStream();
    m_rooms->loop->cancel();
}

void StorageCoordinator::waitUntilStopped() {
    m_rooms->loop->join();
}

int StorageCoordinator::pendingFiles() const {
    return m_rooms->pending.files();
}

std::optional<QDateTime> StorageCoordinator::unwrittenSince() const {
    if (m_rooms->pending.events() == 0) {
        return std::nullopt;
    }
    return m_rooms->pending.waitingSince();
}

bool StorageCoordinator::catchingUp() const {
    return m_rooms->pending.catchingUp();
}

QString StorageCoordinator::relativePath(const QUrl& url) const {
    return m_rooms->writer.relativePath(url);
}

bool StorageCoordinator::isExcluded(const QString& relativePath) const {
    return m_rooms->writer.isExcluded(relativePath);
}

void StorageCoordinator::handle(const Driftwatch::FSEvent& event) {
    m_rooms->loop->writeNow({LiveWork::of(event, m_rooms->scope)});
}

void StorageCoordinator::updateShotFolder(const QUrl& url) {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::shotFolder, url)});
}

void StorageCoordinator::updateMetadata(const QUrl& url) {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::metadata, url)});
}

void StorageCoordinator::reconcileRenamedFile(const QUrl& url) {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::reconcile, url)});
}

void StorageCoordinator::removeFile(const QUrl& url) {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::remove, url)});
}

void StorageCoordinator::addFile(const QUrl& url) {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::add, url)});
}

void StorageCoordinator::rescan() {
    m_rooms->loop->writeNow({LiveWork::file(LiveEventPlan::Kind::rescan, m_captureFolder)});
}

void StorageCoordinator::catchUp(std::optional<QDateTime> since, CatchUpRequest::Cause cause,
                                 std::optional<std::int64_t> countedUpTo, bool inDoubt) {
    m_rooms->loop->askCatchUp(std::move(since), cause, countedUpTo, inDoubt);
}

void StorageCoordinator::oweCatchUp(const CatchUpRequest& request) {
    m_rooms->catchUp->owe(request);
}

std::optional<CatchUpRequest> StorageCoordinator::unfinishedCatchUp() const {
    return m_rooms->catchUp->unfinished();
}

void StorageCoordinator::countedAnew() {
    m_rooms->catchUp->forgetEvidence();
}

void StorageCoordinator::countedHere() {
    m_rooms->presence->noteCountedAnew();
    // What is at the path now, which the index counted: the watch may have ended.
    m_rooms->setCountedIn(Platform::FolderIdentity::of(m_rooms->captureFolderPath));
}

bool StorageCoordinator::countAtTheUsersWord() {
    // The answer holds for the folder asked about, which this watcher watches: not for one
    // that came to its path since.
    if (m_rooms->presence->watchEnded() || !m_rooms->presence->watchedHere()) {
        logger().notice("Not counting %s at the user's word: it is no longer the folder asked about",
                        lastComponent(m_captureFolder));
        return false;
    }
    logger().notice("Counting %s at the user's word", lastComponent(m_captureFolder));
    const CatchUpRequest request = m_rooms->catchUp->countAtTheUsersWord(m_rooms->presence->identity());
    m_rooms->loop->askCatchUp(request.since, request.cause, std::nullopt, false);
    return true;
}

const std::optional<Platform::FolderIdentity>& StorageCoordinator::folderIdentity() const {
    return m_rooms->presence->identity();
}

std::optional<Platform::FolderIdentity> StorageCoordinator::countedIn() const {
    const Platform::MutexLocker lock(m_rooms->countedInMutex);
    return m_rooms->countedIn;
}

void StorageCoordinator::takeAsCountedIn() {
    m_rooms->setCountedIn(m_rooms->presence->identity());
}

bool StorageCoordinator::writesFailed() const {
    return m_rooms->retry.failed();
}

} // namespace Tessery
