#include "app/live/StorageCoordinator.h"

#include "app/live/CatchUpRun.h"
#include "app/live/LiveBatchWriter.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveLogger.h"
#include "app/live/LivePaths.h"
#include "app/live/LiveTransaction.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <QFileInfo>
#include <algorithm>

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

void StorageCoordinator::setCatchUpComparedHookForTesting(std::function<void()> hook) {
    CatchUpRun::setComparedHookForTesting(std::move(hook));
}

std::shared_ptr<StorageCoordinator> StorageCoordinator::create(
    QUrl captureFolder, std::optional<QUrl> outputFolder, Platform::Sql::DatabaseQueue& dbQueue,
    std::optional<QString> documentName, bool shotlistUpdates, std::optional<QString> testFolderName,
    StorageCoordinator* predecessor, const LiveEventStream::Factory& makeStream, Whereabouts where) {
    try {
        return std::make_shared<StorageCoordinator>(
            Private{}, std::move(captureFolder), std::move(outputFolder), dbQueue, std::move(documentName),
            shotlistUpdates, std::move(testFolderName), predecessor, makeStream, std::move(where));
    } catch (const Platform::Error&) {
        return nullptr;
    }
}

StorageCoordinator::StorageCoordinator(Private, QUrl captureFolder, std::optional<QUrl> outputFolder,
                                       Platform::Sql::DatabaseQueue& dbQueue,
                                       std::optional<QString> documentName, bool shotlistUpdates,
                                       std::optional<QString> testFolderName, StorageCoordinator* predecessor,
                                       const LiveEventStream::Factory& makeStream, Whereabouts where)
    : m_captureFolder(std::move(captureFolder))
    , m_captureFolderPath(folderPath(m_captureFolder))
    , m_outputFolder(std::move(outputFolder))
    , m_dbQueue(dbQueue)
    , m_documentName(std::move(documentName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_testFolderName(std::move(testFolderName))
    , m_scope{m_captureFolderPath, m_shotlistUpdates}
    , m_pending(m_scope)
    , m_retry(lastComponent(m_captureFolder))
    , m_transaction(std::make_unique<LiveTransaction>(m_dbQueue))
    , m_writer(std::make_unique<LiveEventWriter>(m_captureFolderPath, m_outputFolder, m_documentName,
                                                 m_testFolderName, m_dbQueue))
    , m_batchWriter(std::make_unique<LiveBatchWriter>(
          *m_transaction, *m_writer,
          [this](LiveBatch& batch, const Driftwatch::FSEvent& event) {
              liveLoop.assertCurrent();
              handle(batch, event);
          },
          LiveClock::steady()))
    , m_catchUp(std::make_unique<LiveCatchUp>(lastComponent(m_captureFolder), m_captureFolderPath,
                                              m_testFolderName, m_shotlistUpdates, m_dbQueue, m_retry,
                                              m_stopping)) {
    // inotify keeps no history: a new stream sees nothing of what happens before its
    // watches are in place, so the running one is taken over instead.
    m_madeAway = where.awaySince.has_value();
    m_stream = predecessor && !m_madeAway ? predecessor->handOverStream(m_captureFolder) : nullptr;
    const bool takenOver = m_stream != nullptr;
    m_tookOver = takenOver;
    // The folder the stream watches, to tell it from one that takes its path later.
    m_presence = std::make_unique<LiveFolderPresence>(
        m_captureFolderPath, takenOver ? predecessor->m_presence->watched() : std::nullopt,
        std::move(where.expectedDisk), where.awaySince);
    std::shared_future<void> predecessorDrained;
    if (takenOver) {
        predecessorDrained = predecessor->m_loop->drained();
    } else if (m_madeAway) {
        m_stream = LiveEventStream::none();
    } else {
        m_stream = makeStream ? makeStream(m_captureFolder) : LiveEventStream::watching(m_captureFolder);
    }
    if (!m_stream) {
        logger().error("Could not create a stream for %s!", lastComponent(m_captureFolder));
        throw Platform::Error(QStringLiteral("Could not create a stream"));
    }
    // Subscribed before the stream can start, so that no early batch finds nobody.
    m_loop = std::make_unique<LiveEventLoop>(*m_batchWriter, *m_catchUp, *m_presence, m_pending, m_retry,
                                             m_stopping, m_scope, LiveClock::steady(),
                                             std::move(predecessorDrained));
    m_stream->setGroupHandler([this](const Driftwatch::EventGroup& group) { m_loop->receive(group); });
    m_loop->start();
}

StorageCoordinator::~StorageCoordinator() {
    stopStream();
    m_loop->close();
    m_loop->join();
}

void StorageCoordinator::stopStream() {
    const Platform::MutexLocker lock(m_streamMutex);
    m_stopping = true;
    m_pending.silence();
    // A stream handed over goes on for the watcher that took it.
    if (!m_handedOver) {
        m_stream->stop();
    }
}

std::shared_ptr<LiveEventStream> StorageCoordinator::handOverStream(const QUrl& folder) {
    const Platform::MutexLocker lock(m_streamMutex);
    // A stream whose watch ended sees nothing of the folder back at its path.
    if (m_handedOver || m_stopping || folder != m_captureFolder || !m_stream->isRunning() ||
        m_presence->watchEnded()) {
        return nullptr;
    }
    m_handedOver = true;
    return m_stream;
}

bool StorageCoordinator::isRunning() const {
    const Platform::MutexLocker lock(m_streamMutex);
    return !m_handedOver && m_stream->isRunning() && !m_presence->watchEnded();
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
    // A rescan after lost events is written in batches of its own.
    if (m_loop->writeNow({LiveWork::of(event)}).rescanAsked) {
        m_loop->rescan();
    }
}

void StorageCoordinator::handle(LiveBatch& batch, const Driftwatch::FSEvent& event) {
    using Kind = LiveEventPlan::Kind;
    const LiveEventPlan plan = LiveEventPlan::of(event, m_scope);
    if (plan.kind == Kind::skip) {
        return;
    }
    logger().notice("Event Path: '%s', %s", relativePath(event.url), event.event.debugDescription());
    if (plan.kind == Kind::folderLost) {
        m_presence->noteLost();
        return;
    }
    m_catchUp->noteLiveEvent(plan);
    switch (plan.kind) {
    case Kind::skip:
    case Kind::folderLost:
    case Kind::none:
        break;
    case Kind::rescan:
        // The service lost events: the folder is walked again so nothing is missed, once
        // the batch is written.
        batch.rescanAsked = true;
        break;
    case Kind::shotFolder:
        logger().info("Event URL is directory, updating shot");
        m_writer->updateShotFolder(batch, event.url);
        break;
    case Kind::remove:
        logger().info("Event URL is a deleted file, removing file");
        m_writer->removeFile(batch, event.url);
        break;
    case Kind::add:
        logger().info("Event URL is a created file, adding file");
        m_writer->addFile(batch, event.url);
        break;
    case Kind::addWithSettingsMetadata:
        logger().info("Event URL is a created file, adding file");
        m_writer->addFile(batch, event.url);
        if (QFileInfo(event.url.toLocalFile()).size() > 0) {
            m_writer->updateMetadata(batch, event.url);
        }
        break;
    case Kind::rename:
        logger().info("File has been renamed, reconcile the shotlist");
        m_writer->reconcileRenamedFile(batch, event.url);
        m_writer->updateMetadata(batch, event.url);
        break;
    case Kind::metadata:
        logger().info("Event URL is a modified file, updating metadata");
        m_writer->updateMetadata(batch, event.url);
        break;
    }
}

void StorageCoordinator::updateShotFolder(const QUrl& url) {
    m_loop->writeNow({LiveWork::file(LiveWork::Kind::shotFolder, url)});
}

void StorageCoordinator::updateMetadata(const QUrl& url) {
    m_loop->writeNow({LiveWork::file(LiveWork::Kind::readAgain, url)});
}

void StorageCoordinator::reconcileRenamedFile(const QUrl& url) {
    m_loop->writeNow({LiveWork::file(LiveWork::Kind::renamed, url)});
}

void StorageCoordinator::removeFile(const QUrl& url) {
    m_loop->writeNow({LiveWork::file(LiveWork::Kind::remove, url)});
}

void StorageCoordinator::addFile(const QUrl& url) {
    m_loop->writeNow({LiveWork::file(LiveWork::Kind::add, url)});
}

void StorageCoordinator::catchUp(std::optional<QDateTime> since, CatchUpRequest::Cause cause) {
    m_loop->askCatchUp(std::move(since), cause);
}

std::optional<CatchUpRequest> StorageCoordinator::unfinishedCatchUp() const {
    return m_catchUp->unfinished();
}

bool StorageCoordinator::writesFailed() const {
    return m_retry.failed();
}

void StorageCoordinator::rescan() {
    m_loop->rescan();
}

} // namespace Tessery
