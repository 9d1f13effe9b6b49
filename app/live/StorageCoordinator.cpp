#include "app/live/StorageCoordinator.h"

#include "app/live/CaptureFolderComparison.h"
#include "app/live/CatchUpRun.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveLogger.h"
#include "app/live/LivePaths.h"
#include "app/live/LiveTransaction.h"
#include "foundation/file_stream/FSQueue.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/database/ShotURL.h"

#include <QFileInfo>
#include <algorithm>

namespace Tessery {

namespace {

using Clock = std::chrono::steady_clock;
using Driftwatch::StreamEventFlag;
using Keelstone::ShotURL;
using Platform::Sql::Database;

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

// The event loop's turns are the watcher's: the catch-up between batches, the retry of
// failed writes, and each event as handle() writes it.
struct StorageCoordinator::Turns final : LiveEventLoop::Owner {
    StorageCoordinator& watcher;

    explicit Turns(StorageCoordinator& watcher)
        : watcher(watcher) {}

    std::optional<std::chrono::milliseconds> idleWait() override {
        // While a catch-up has files to write, the loop only looks for live events.
        const bool catchUpWrites = watcher.m_catchUp && watcher.m_catchUp->isWriting();
        const std::optional<std::chrono::milliseconds> retry = watcher.untilWriteRetry();
        return catchUpWrites ? std::optional(std::chrono::milliseconds(0)) : retry;
    }
    void beforeBatch() override { watcher.catchUpIfAsked(); }
    void handleEvent(const Driftwatch::FSEvent& event) override { watcher.handle(event); }
    void noteWriteFailure(const std::exception& error) override { watcher.noteWriteFailure(error); }
    void afterBatch(bool writeWorked) override {
        watcher.writeCatchUpBatch();
        watcher.retryFailedWrites(writeWorked);
    }
    void ended() override {
        // Given up with monitoring: the watcher that takes over starts it again.
        if (watcher.m_catchUp) {
            watcher.endCatchUp(false);
        }
    }
};

std::shared_ptr<StorageCoordinator>
StorageCoordinator::create(QUrl captureFolder, std::optional<QUrl> outputFolder,
                           Platform::Sql::DatabaseQueue& dbQueue, std::optional<QString> documentName,
                           bool shotlistUpdates, std::optional<QString> testFolderName,
                           StorageCoordinator* predecessor) {
    try {
        return std::make_shared<StorageCoordinator>(Private{}, std::move(captureFolder),
                                                    std::move(outputFolder), dbQueue, std::move(documentName),
                                                    shotlistUpdates, std::move(testFolderName), predecessor);
    } catch (const Platform::Error&) {
        return nullptr;
    }
}

StorageCoordinator::StorageCoordinator(Private, QUrl captureFolder, std::optional<QUrl> outputFolder,
                                       Platform::Sql::DatabaseQueue& dbQueue,
                                       std::optional<QString> documentName, bool shotlistUpdates,
                                       std::optional<QString> testFolderName, StorageCoordinator* predecessor)
    : m_captureFolder(std::move(captureFolder))
    , m_captureFolderPath(folderPath(m_captureFolder))
    , m_outputFolder(std::move(outputFolder))
    , m_dbQueue(dbQueue)
    , m_documentName(std::move(documentName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_testFolderName(std::move(testFolderName))
    , m_retry(lastComponent(m_captureFolder))
    , m_transaction(std::make_unique<LiveTransaction>(
          m_dbQueue, [this](LiveTransaction::Batch& batch) { m_writer->updateChangedShots(batch); }))
    , m_writer(std::make_unique<LiveEventWriter>(
          m_captureFolderPath, m_outputFolder, m_documentName, m_testFolderName, *m_transaction,
          [this](const std::exception& error) { noteWriteFailure(error); }))
    , m_turns(std::make_unique<Turns>(*this)) {
    // inotify keeps no history: a new stream sees nothing of what happens before its
    // watches are in place, so the running one is taken over instead.
    m_stream = predecessor ? predecessor->handOverStream(m_captureFolder) : nullptr;
    const bool takenOver = m_stream != nullptr;
    std::shared_future<void> predecessorDrained;
    if (takenOver) {
        predecessorDrained = predecessor->m_loop->drained();
    } else {
        m_stream = Driftwatch::FileSystemStream::create(QList<QUrl>{m_captureFolder}, 0.0,
                                                        Driftwatch::StreamCreateFlags::standard);
    }
    if (!m_stream) {
        logger().error("Could not create a stream for %s!", lastComponent(m_captureFolder));
        throw Platform::Error(QStringLiteral("Could not create a stream"));
    }
    // Subscribed before the stream can start, so that no early batch finds nobody.
    m_loop = std::make_unique<LiveEventLoop>(*m_turns, *m_transaction, m_pending, m_retry, m_shotlistUpdates,
                                             std::move(predecessorDrained));
    m_stream->context()->setGroupCallback(
        [this](const Driftwatch::EventGroup& group) { m_loop->receive(group); });
    if (takenOver) {
        // A delivery that took the predecessor's callback ends before the predecessor
        // can stop taking groups in.
        Driftwatch::FSQueue().sync([] {});
    }
    m_loop->start();
}

StorageCoordinator::~StorageCoordinator() {
    stopStream();
    m_loop->close();
    m_loop->join();
}

void StorageCoordinator::stopStream() {
    std::lock_guard lock(m_streamMutex);
    m_stopping = true;
    m_pending.silence();
    // A stream handed over goes on for the watcher that took it.
    if (!m_handedOver) {
        m_stream->stop();
    }
}

std::shared_ptr<Driftwatch::FileSystemStream> StorageCoordinator::handOverStream(const QUrl& folder) {
    std::lock_guard lock(m_streamMutex);
    if (m_handedOver || m_stopping || folder != m_captureFolder || !m_stream->isRunning()) {
        return nullptr;
    }
    m_handedOver = true;
    return m_stream;
}

bool StorageCoordinator::isRunning() const {
    std::lock_guard lock(m_streamMutex);
    return !m_handedOver && m_stream->isRunning();
}

void StorageCoordinator::startMonitoring() {
    logger().notice("Beginning to monitor %s", lastComponent(m_captureFolder));
    m_stream->start();
}

void StorageCoordinator::stopMonitoring() {
    logger().notice("Stopping monitoring %s", lastComponent(m_captureFolder));
    stopStream();
    m_loop->close();
}

void StorageCoordinator::discardPending() {
    logger().notice("Stopping monitoring %s, dropping %d file events not yet written",
                    lastComponent(m_captureFolder), m_pending.events());
    stopStream();
    m_loop->cancel();
}

QString StorageCoordinator::relativePath(const QUrl& url) const {
    return m_writer->relativePath(url);
}

bool StorageCoordinator::isExcluded(const QString& relativePath) const {
    return m_writer->isExcluded(relativePath);
}

void StorageCoordinator::handle(const Driftwatch::FSEvent& event) {
    if (withoutExtension(lastComponent(event.url)).startsWith(QStringLiteral("temp"))) {
        return;
    }
    const StreamEventFlag flags = event.event;
    logger().notice("Event Path: '%s', %s", relativePath(event.url), flags.debugDescription());
    noteLiveEvent(event);
    if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
        // The service lost events: the folder is walked again so nothing is missed.
        rescan();
        return;
    }
    if (flags.contains(StreamEventFlag::itemIsDir)) {
        logger().info("Event URL is directory, updating shot");
        updateShotFolder(event.url);
    }
    if (!m_shotlistUpdates) {
        return;
    }
    if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRemoved)) {
        logger().info("Event URL is a deleted file, removing file");
        removeFile(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemCreated)) {
        logger().info("Event URL is a created file, adding file");
        addFile(event.url);
        // A settings file written before the watch of its new folder was in place is
        // reported by that folder's scan as created, complete, and never as modified.
        if (lastComponent(event.url).endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive) &&
            QFileInfo(event.url.toLocalFile()).size() > 0) {
            updateMetadata(event.url);
        }
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRenamed)) {
        logger().info("File has been renamed, reconcile the shotlist");
        reconcileRenamedFile(event.url);
        updateMetadata(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemModified)) {
        logger().info("Event URL is a modified file, updating metadata");
        updateMetadata(event.url);
    }
}

void StorageCoordinator::updateShotFolder(const QUrl& url) {
    m_writer->updateShotFolder(url);
}

void StorageCoordinator::updateMetadata(const QUrl& url) {
    m_writer->updateMetadata(url);
}

void StorageCoordinator::reconcileRenamedFile(const QUrl& url) {
    m_writer->reconcileRenamedFile(url);
}

void StorageCoordinator::removeFile(const QUrl& url) {
    m_writer->removeFile(url);
}

void StorageCoordinator::addFile(const QUrl& url) {
    m_writer->addFile(url);
}

void StorageCoordinator::catchUp(std::optional<QDateTime> since) {
    {
        std::lock_guard lock(m_catchUpMutex);
        m_catchUpRequest = CatchUpRequest{since};
        m_unfinishedCatchUp = CatchUpRequest{std::move(since)};
        // Up from the request on, so a watcher that takes over an unfinished catch-up
        // keeps the sign up across the change.
        m_pending.setCatchingUp(true);
    }
    m_pending.report();
    // An empty group wakes the event loop, behind the groups already queued.
    m_loop->wake();
}

std::optional<CatchUpRequest> StorageCoordinator::unfinishedCatchUp() const {
    const std::optional<QDateTime> failedSince = m_retry.failedSince();
    std::lock_guard lock(m_catchUpMutex);
    // Files that failed to be written are found by the next watcher's catch-up.
    if (failedSince &&
        (!m_unfinishedCatchUp || !m_unfinishedCatchUp->since || *failedSince < *m_unfinishedCatchUp->since)) {
        return CatchUpRequest{*failedSince};
    }
    return m_unfinishedCatchUp;
}

bool StorageCoordinator::writesFailed() const {
    return m_retry.failed();
}

void StorageCoordinator::noteWriteFailure(const std::exception& error) {
    std::optional<QDateTime> catchUpSince;
    {
        std::lock_guard lock(m_catchUpMutex);
        if (m_unfinishedCatchUp) {
            catchUpSince = m_unfinishedCatchUp->since;
        }
    }
    m_retry.noteFailure(error, m_pending.waitingSince(), catchUpSince);
}

std::optional<std::chrono::milliseconds> StorageCoordinator::untilWriteRetry() const {
    if (m_catchUp || !m_shotlistUpdates) {
        return std::nullopt;
    }
    return m_retry.untilRetry();
}

void StorageCoordinator::retryFailedWrites(bool writeWorked) {
    {
        std::lock_guard lock(m_catchUpMutex);
        // A catch-up asked for or running finds the files as well: its end is awaited.
        if (m_catchUpRequest || m_catchUp || m_stopping || !m_shotlistUpdates) {
            return;
        }
    }
    if (const std::optional<QDateTime> since = m_retry.due(writeWorked)) {
        catchUp(since);
    }
}

void StorageCoordinator::catchUpIfAsked() {
    if (m_catchUp) {
        switch (m_catchUp->takeComparison()) {
        case CatchUpRun::State::gaveUp:
            endCatchUp(false);
            break;
        case CatchUpRun::State::compared:
            logger().notice("Catching up: %lld files added, %lld removed, %lld changed",
                            static_cast<long long>(m_catchUp->count(CatchUpRun::Step::add)),
                            static_cast<long long>(m_catchUp->count(CatchUpRun::Step::remove)),
                            static_cast<long long>(m_catchUp->count(CatchUpRun::Step::readAgain)));
            m_pending.noteCatchUpFiles(static_cast<int>(m_catchUp->remaining()));
            m_pending.report();
            break;
        case CatchUpRun::State::comparing:
        case CatchUpRun::State::writing:
            break;
        }
        return;
    }
    std::optional<CatchUpRequest> request;
    {
        std::lock_guard lock(m_catchUpMutex);
        request = std::exchange(m_catchUpRequest, std::nullopt);
    }
    if (!request) {
        return;
    }
    logger().notice("Catching up with %s after opening", lastComponent(m_captureFolder));
    if (!m_shotlistUpdates) {
        endCatchUp(true);
        return;
    }
    m_pending.setCatchingUp(true);
    m_pending.report();
    m_catchUp = std::make_unique<CatchUpRun>(
        [this, since = request->since]() -> std::optional<CaptureFolderComparison> {
            try {
                std::optional<CaptureFolderComparison> comparison = compareCaptureFolder(
                    m_captureFolderPath, m_testFolderName, [this] { return storedSizes(); }, since, true,
                    [this] { return m_stopping.load(); }, logger());
                if (comparison) {
                    tellSkipped(*comparison);
                }
                return comparison;
            } catch (const std::exception& error) {
                logger().error("Failed to rescan %s: %s", lastComponent(m_captureFolder),
                               Platform::describe(error));
                // A folder that cannot be walked now will not be walked by the next watcher either.
                return CaptureFolderComparison{};
            }
        },
        // Wakes the event loop, which takes the comparison in on its next turn.
        [this] { m_loop->wake(); });
}

void StorageCoordinator::writeCatchUpBatch() {
    if (!m_catchUp || !m_catchUp->isWriting()) {
        return;
    }
    CatchUpRun& run = *m_catchUp;
    if (m_stopping) {
        endCatchUp(false);
        return;
    }
    // Each file is a savepoint of the batch's transaction, as a live event is; the count
    // drops once the batch is committed.
    int taken = 0;
    int written = 0;
    const auto start = Clock::now();
    try {
        m_transaction->inBatch([&] {
            while (written < static_cast<int>(maximumBatch) &&
                   (written == 0 || Clock::now() - start < batchBudget) && !m_stopping) {
                const std::optional<CatchUpRun::File> file = run.nextFile(taken);
                if (!file) {
                    break;
                }
                const QUrl url = QUrl::fromLocalFile(m_captureFolderPath + file->path);
                switch (file->step) {
                case CatchUpRun::Step::remove:
                    removeFile(url);
                    break;
                case CatchUpRun::Step::add:
                    addFile(url);
                    break;
                case CatchUpRun::Step::readAgain:
                    updateMetadata(url);
                    break;
                }
                ++written;
            }
        });
    } catch (const std::exception& error) {
        logger().error("Failed to write %d files: %s", written, Platform::describe(error));
        noteWriteFailure(error);
    }
    m_pending.noteCatchUpFiles(-taken);
    m_pending.report();
    if (run.remaining() == 0) {
        endCatchUp(true);
    }
}

void StorageCoordinator::endCatchUp(bool finished) {
    if (m_catchUp) {
        m_pending.noteCatchUpFiles(-static_cast<int>(m_catchUp->remaining()));
        m_catchUp.reset();
    }
    bool askedAgain = false;
    {
        std::lock_guard lock(m_catchUpMutex);
        askedAgain = m_catchUpRequest.has_value();
        if (finished && !askedAgain) {
            m_unfinishedCatchUp.reset();
        }
        m_pending.setCatchingUp(askedAgain);
    }
    m_pending.report();
    // A catch-up asked for while this one ran woke the loop for nothing: it starts on
    // the next turn.
    if (askedAgain) {
        m_loop->wake();
    }
}

void StorageCoordinator::noteLiveEvent(const Driftwatch::FSEvent& event) {
    if (!m_catchUp) {
        return;
    }
    const StreamEventFlag flags = event.event;
    if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
        m_catchUp->noteRescan();
        return;
    }
    const QString path = relativePath(event.url);
    if (flags.contains(StreamEventFlag::itemCreated) || flags.contains(StreamEventFlag::itemRemoved) ||
        flags.contains(StreamEventFlag::itemRenamed)) {
        m_catchUp->noteExistenceSettled(path);
    }
    // A settings file's event reads the metadata of its RAW file.
    m_catchUp->noteMetadataRead(lastComponent(event.url).endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive)
                                    ? relativePath(rawFileOfSettings(event.url))
                                    : path);
}

void StorageCoordinator::rescan() {
    logger().notice("Rescanning %s after lost file events", lastComponent(m_captureFolder));
    reconcile();
    try {
        const std::vector<ShotURL> rows =
            m_dbQueue.read([](Database& db) { return ShotURL::all().fetchAll(db); });
        for (const ShotURL& row : rows) {
            updateShotFolder(row.path);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

QHash<QString, std::int64_t> StorageCoordinator::storedSizes() {
    return m_transaction->read([](Database& db) { return Keelstone::storedFileSizes(db); });
}

void StorageCoordinator::reconcile() {
    if (!m_shotlistUpdates) {
        return;
    }
    m_pending.setCatchingUp(true);
    m_pending.report();
    try {
        const CaptureFolderComparison comparison = *compareCaptureFolder(
            m_captureFolderPath, m_testFolderName, [this] { return storedSizes(); }, std::nullopt, false,
            [] { return false; }, logger());
        tellSkipped(comparison);
        const int count = static_cast<int>(comparison.removed.size() + comparison.added.size());
        m_pending.noteCatchUpFiles(count);
        m_pending.report();
        // A rescan finishes though monitoring stops, as the events it stands for would
        // have been handled.
        reconcileFiles(comparison.removed, &StorageCoordinator::removeFile);
        reconcileFiles(comparison.added, &StorageCoordinator::addFile);
    } catch (const std::exception& error) {
        logger().error("Failed to rescan %s: %s", lastComponent(m_captureFolder), Platform::describe(error));
    }
    {
        std::lock_guard lock(m_catchUpMutex);
        m_pending.setCatchingUp(m_catchUpRequest.has_value() || m_catchUp != nullptr);
    }
    m_pending.report();
}

void StorageCoordinator::tellSkipped(const CaptureFolderComparison& comparison) const {
    if (comparison.skipped.empty() || !m_onSkipped) {
        return;
    }
    const bool folders =
        std::any_of(comparison.skipped.begin(), comparison.skipped.end(),
                    [](const Keelstone::CaptureFolderWalkError& item) { return item.isFolder(); });
    m_onSkipped(Keelstone::skippedFoldersMessage(comparison.skipped),
                folders ? QStringLiteral("The files counted in them before are kept.") : QString());
}

void StorageCoordinator::reconcileFiles(const QStringList& paths,
                                        void (StorageCoordinator::*apply)(const QUrl&)) {
    qsizetype next = 0;
    while (next < paths.size()) {
        // Each file is a savepoint of the batch's transaction, as a live event is; the
        // count drops once the batch is committed.
        int written = 0;
        const auto start = Clock::now();
        try {
            m_transaction->inBatch([&] {
                while (next < paths.size() && written < static_cast<int>(maximumBatch) &&
                       (written == 0 || Clock::now() - start < batchBudget)) {
                    (this->*apply)(QUrl::fromLocalFile(m_captureFolderPath + paths[next++]));
                    ++written;
                }
            });
        } catch (const std::exception& error) {
            logger().error("Failed to write %d files: %s", written, Platform::describe(error));
            noteWriteFailure(error);
        }
        m_pending.noteCatchUpFiles(-written);
        m_pending.report();
    }
}

} // namespace Tessery
