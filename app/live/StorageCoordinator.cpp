#include "app/live/StorageCoordinator.h"

#include "app/live/CaptureFolderComparison.h"
#include "app/live/CatchUpRun.h"
#include "app/live/LiveReadAhead.h"
#include "foundation/file_stream/FSQueue.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"
#include "platform/uti/TypeIdentifiers.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/indexing/CaptureFolderFilter.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/indexing/ShotMatcherCache.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace Tessery {

namespace {

using Driftwatch::StreamEventFlag;
using Keelstone::CaptureFile;
using Keelstone::CaptureOneMetadata;
using Keelstone::MatchingPattern;
using Keelstone::Shot;
using Keelstone::ShotURL;
using Platform::Sql::Database;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("StorageCoordinator"));
    return instance;
}

QString lastComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool isSettingsFile(const std::optional<QString>& contentType) {
    return contentType == QStringLiteral("cos");
}

std::optional<CaptureFile> captureFileAt(Database& db, const QString& path) {
    return CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
}

// <folder>/CaptureOne/Settings…/<RAW name>.cos describes <folder>/<RAW name>.
QString settingsFileTarget(const QString& settingsFile) {
    QString folder = settingsFile;
    for (int drop = 0; drop < 3; ++drop) {
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    }
    const QString name = settingsFile.mid(settingsFile.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + QLatin1Char('/') + withoutExtension(name);
}

QUrl rawFileOfSettings(const QUrl& settingsFile) {
    return QUrl::fromLocalFile(settingsFileTarget(settingsFile.toLocalFile()));
}

// The RAW file an event tells of, by its path without extension: the RAW file itself,
// its XMP sidecar or its settings file; none for any other item.
std::optional<QString> waitingFileKey(const QUrl& url) {
    const QString path = url.toLocalFile();
    if (Platform::isRawImage(path) || path.endsWith(QStringLiteral(".xmp"), Qt::CaseInsensitive)) {
        return withoutExtension(path);
    }
    if (path.endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive)) {
        return withoutExtension(settingsFileTarget(path));
    }
    return std::nullopt;
}

using Clock = std::chrono::steady_clock;

// A rescan walks the whole folder and writes in transactions of its own.
bool needsOwnTurn(const Driftwatch::FSEvent& event) {
    return event.event.contains(StreamEventFlag::mustScanSubDirs);
}

// The reads handling `event` will make (see handle()), for its batch to make them ahead.
void addReads(const Driftwatch::FSEvent& event, bool shotlistUpdates,
              std::vector<LiveReadAhead::Request>& reads) {
    const StreamEventFlag flags = event.event;
    if (!shotlistUpdates || !flags.contains(StreamEventFlag::itemIsFile) ||
        flags.contains(StreamEventFlag::itemRemoved | StreamEventFlag::itemIsFile)) {
        return;
    }
    const QString path = event.url.toLocalFile();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (withoutExtension(name).startsWith(QStringLiteral("temp"))) {
        return;
    }
    reads.push_back({LiveReadAhead::Kind::values, path});
    if (Platform::isRawImage(path)) {
        reads.push_back({LiveReadAhead::Kind::sidecars, path});
    } else if (name.endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive)) {
        reads.push_back({LiveReadAhead::Kind::sidecars, settingsFileTarget(path)});
    }
}

} // namespace

// The transaction of the events being written together.
struct StorageCoordinator::Batch {
    Database& db;
    // The shots whose files changed: their status is counted once, as the batch ends.
    std::set<std::int64_t> changedShots;
    // The reads made ahead that each row (by path) was last written from in this batch:
    // the other events of a RAW file and its sidecars bring the same reads, and have
    // nothing to write.
    struct Reads {
        const SidecarsRead* sidecars = nullptr;
        const ValuesRead* values = nullptr;
    };
    QHash<QString, Reads> writtenFrom;
    // Read once for the batch: no event changes the patterns.
    std::optional<std::vector<Keelstone::DecodedOutputPattern>> outputPatterns;
};

StorageCoordinator::Batch* StorageCoordinator::currentBatch() const {
    return m_dbQueue.queue().isCurrent() ? m_batch : nullptr;
}

template <typename F>
auto StorageCoordinator::write(F&& body) -> std::invoke_result_t<F, Database&> {
    Batch* batch = currentBatch();
    if (batch == nullptr) {
        return m_dbQueue.write(std::forward<F>(body));
    }
    Database& db = batch->db;
    // Kept prepared: every event of a batch runs them.
    db.cachedStatement(QStringLiteral("SAVEPOINT liveEvent")).execute();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F, Database&>>) {
            body(db);
            db.cachedStatement(QStringLiteral("RELEASE liveEvent")).execute();
        } else {
            auto result = body(db);
            db.cachedStatement(QStringLiteral("RELEASE liveEvent")).execute();
            return result;
        }
    } catch (...) {
        // What the rows were written from is no longer known.
        batch->writtenFrom.clear();
        try {
            db.execute(QStringLiteral("ROLLBACK TO liveEvent"));
            db.execute(QStringLiteral("RELEASE liveEvent"));
        } catch (...) {
            // The transaction itself is gone; the batch fails with it.
        }
        throw;
    }
}

template <typename F>
auto StorageCoordinator::read(F&& body) -> std::invoke_result_t<F, Database&> {
    if (Batch* batch = currentBatch()) {
        return body(batch->db);
    }
    return m_dbQueue.read(std::forward<F>(body));
}

StorageCoordinator::ResourceValues StorageCoordinator::ResourceValues::read(const QUrl& url) {
    const QString path = url.toLocalFile();
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        const int code = errno;
        throw Platform::Error(QStringLiteral("The file “%1” couldn’t be read: %2")
                                  .arg(lastComponent(url), QString::fromLocal8Bit(std::strerror(code))));
    }
    ResourceValues values;
    values.name = lastComponent(url);
    values.isDirectory = S_ISDIR(status.st_mode);
    if (S_ISREG(status.st_mode)) {
        values.fileSize = static_cast<std::int64_t>(status.st_size);
    }
    values.isHidden = values.name.startsWith(QLatin1Char('.'));
    const qsizetype dot = values.name.lastIndexOf(QLatin1Char('.'));
    if (values.isDirectory) {
        values.contentType = QStringLiteral("folder");
    } else if (Platform::isRawImage(path)) {
        values.contentType = QStringLiteral("raw");
    } else if (dot > 0 && dot + 1 < values.name.size()) {
        values.contentType = values.name.mid(dot + 1).toLower();
    }
    return values;
}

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
    , m_outputFolder(std::move(outputFolder))
    , m_dbQueue(dbQueue)
    , m_documentName(std::move(documentName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_testFolderName(std::move(testFolderName))
    , m_matchers(std::make_unique<Keelstone::ShotMatcherCache>(m_dbQueue, Keelstone::sessionTokenManager(),
                                                               m_documentName)) {
    m_waitingSinceMs = QDateTime::currentMSecsSinceEpoch();
    m_captureFolderPath = m_captureFolder.toLocalFile();
    if (!m_captureFolderPath.endsWith(QLatin1Char('/'))) {
        m_captureFolderPath += QLatin1Char('/');
    }
    // inotify keeps no history: a new stream sees nothing of what happens before its
    // watches are in place, so the running one is taken over instead.
    m_stream = predecessor ? predecessor->handOverStream(m_captureFolder) : nullptr;
    if (m_stream) {
        m_predecessorDrained = predecessor->m_drained.get_future().share();
    } else {
        m_stream = Driftwatch::FileSystemStream::create(QList<QUrl>{m_captureFolder}, 0.0,
                                                        Driftwatch::StreamCreateFlags::standard);
    }
    if (!m_stream) {
        logger().error("Could not create a stream for %s!", lastComponent(m_captureFolder));
        throw Platform::Error(QStringLiteral("Could not create a stream"));
    }
    // Subscribed before the stream can start, so that no early batch finds nobody.
    m_groups = std::make_shared<Driftwatch::FileSystemStream::EventGroupSequence>();
    m_stream->context()->setGroupCallback([this](const Driftwatch::EventGroup& group) { receive(group); });
    if (m_predecessorDrained.valid()) {
        // A delivery that took the predecessor's callback ends before the predecessor
        // can stop taking groups in.
        Driftwatch::FSQueue().sync([] {});
    }
    m_loop = std::thread([this] { run(); });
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

void StorageCoordinator::receive(const Driftwatch::EventGroup& group) {
    if (group.events.empty()) {
        return;
    }
    const int count = static_cast<int>(group.events.size());
    if (m_pending == 0) {
        m_waitingSinceMs = QDateTime::currentMSecsSinceEpoch();
    }
    // Counted before it can be taken, so the count never goes below nought.
    noteWaitingFiles(group.events, 1);
    notePending(count);
    if (!m_groups->send(group)) {
        noteWaitingFiles(group.events, -1);
        notePending(-count);
    }
}

void StorageCoordinator::noteWaitingFiles(const std::vector<Driftwatch::FSEvent>& events, int change) {
    std::lock_guard lock(m_waitingMutex);
    for (const Driftwatch::FSEvent& event : events) {
        const std::optional<QString> key = waitingFileKey(event.url);
        if (!key) {
            continue;
        }
        int& outstanding = m_waitingFiles[*key];
        outstanding += change;
        if (outstanding <= 0) {
            m_waitingFiles.remove(*key);
        }
    }
    m_waitingFileCount = static_cast<int>(m_waitingFiles.size());
}

void StorageCoordinator::notePending(int change) {
    m_pending += change;
    reportPending();
}

void StorageCoordinator::reportPending() {
    // A watcher told to stop is being replaced, and the one that takes over reports
    // from then on: a catch-up given up on the way must not take the sign down between.
    if (!m_onPendingEvents || m_stopping) {
        return;
    }
    // Read and told under one lock: the last report holds the last counts.
    std::lock_guard lock(m_reportMutex);
    m_onPendingEvents(pendingFiles(), m_catchingUp);
}

StorageCoordinator::~StorageCoordinator() {
    {
        std::lock_guard lock(m_streamMutex);
        m_stopping = true;
        if (!m_handedOver) {
            m_stream->stop();
        }
    }
    m_groups->close();
    if (m_loop.joinable()) {
        m_loop.join();
    }
}

void StorageCoordinator::run() {
    // Set however the loop ends, for a successor waiting on it.
    struct Drained {
        std::promise<void>& drained;
        ~Drained() { drained.set_value(); }
    } drained{m_drained};
    // The events of the stream taken over follow those the predecessor received before.
    if (m_predecessorDrained.valid()) {
        m_predecessorDrained.wait();
    }
    std::deque<Driftwatch::FSEvent> events;
    const auto take = [&](const Driftwatch::EventGroup& group) {
        events.insert(events.end(), group.events.begin(), group.events.end());
    };
    for (;;) {
        if (events.empty()) {
            // While a catch-up has files to write, the loop only looks for live events.
            const bool catchUpWrites = m_catchUp && m_catchUp->isWriting();
            const std::optional<std::chrono::milliseconds> retry = untilWriteRetry();
            const std::optional<Driftwatch::EventGroup> group =
                catchUpWrites ? m_groups->next(std::chrono::milliseconds(0))
                : retry       ? m_groups->next(*retry)
                              : m_groups->next();
            if (group) {
                take(*group);
                // What comes with the first event is written with it (a catch-up's wake-up
                // brings none and waits for nothing).
                const auto until = Clock::now() + batchWindow;
                while (!events.empty() && Clock::now() < until && events.size() < maximumBatch) {
                    const auto more = m_groups->next(until - Clock::now());
                    if (!more) {
                        break;
                    }
                    take(*more);
                }
            } else if (m_groups->isFinished()) {
                break;
            }
        }
        catchUpIfAsked();
        bool writeWorked = false;
        if (!events.empty()) {
            while (events.size() < maximumBatch) {
                const auto more = m_groups->next(std::chrono::milliseconds(0));
                if (!more) {
                    break;
                }
                take(*more);
            }
            const int failuresBefore = m_writeFailures;
            const std::size_t written = handleBatch(events);
            writeWorked = m_writeFailures == failuresBefore;
            if (m_groups->isCancelled()) {
                events.clear();
                {
                    std::lock_guard lock(m_waitingMutex);
                    m_waitingFiles.clear();
                    m_waitingFileCount = 0;
                }
                m_pending = 0;
                notePending(0);
                continue;
            }
            notePending(-static_cast<int>(written));
        }
        writeCatchUpBatch();
        retryFailedWrites(writeWorked);
    }
    // Given up with monitoring: the watcher that takes over starts it again.
    if (m_catchUp) {
        endCatchUp(false);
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
            m_catchUpPending += static_cast<int>(m_catchUp->remaining());
            reportPending();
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
    m_catchingUp = true;
    reportPending();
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
        [this] { m_groups->send(Driftwatch::EventGroup{}); });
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
        inBatch([&] {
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
    m_catchUpPending -= taken;
    reportPending();
    if (run.remaining() == 0) {
        endCatchUp(true);
    }
}

void StorageCoordinator::endCatchUp(bool finished) {
    if (m_catchUp) {
        m_catchUpPending -= static_cast<int>(m_catchUp->remaining());
        m_catchUp.reset();
    }
    bool askedAgain = false;
    {
        std::lock_guard lock(m_catchUpMutex);
        askedAgain = m_catchUpRequest.has_value();
        if (finished && !askedAgain) {
            m_unfinishedCatchUp.reset();
        }
        m_catchingUp = askedAgain;
    }
    reportPending();
    // A catch-up asked for while this one ran woke the loop for nothing: it starts on
    // the next turn.
    if (askedAgain) {
        m_groups->send(Driftwatch::EventGroup{});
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

void StorageCoordinator::inBatch(const std::function<void()>& body) {
    if (currentBatch() != nullptr) {
        body();
        return;
    }
    m_dbQueue.write([&](Database& db) {
        Batch batch{db};
        m_batch = &batch;
        struct End {
            Batch*& batch;
            ~End() { batch = nullptr; }
        } end{m_batch};
        body();
        updateChangedShots(batch);
    });
}

const std::vector<Keelstone::DecodedOutputPattern>&
StorageCoordinator::outputPatterns(Database& db, std::vector<Keelstone::DecodedOutputPattern>& unbatched) {
    Batch* batch = currentBatch();
    if (!batch) {
        unbatched = Keelstone::decodedOutputPatterns(db, Keelstone::sessionTokenManager());
        return unbatched;
    }
    if (!batch->outputPatterns) {
        batch->outputPatterns = Keelstone::decodedOutputPatterns(db, Keelstone::sessionTokenManager());
    }
    return *batch->outputPatterns;
}

void StorageCoordinator::updateStatus(Database& db, Shot& shot) {
    if (Batch* batch = currentBatch(); batch && shot.id) {
        batch->changedShots.insert(*shot.id);
        return;
    }
    shot.updateStatus(db);
}

void StorageCoordinator::updateChangedShots(Batch& batch) {
    for (const std::int64_t id : batch.changedShots) {
        try {
            write([&](Database& db) {
                if (std::optional<Shot> shot = Platform::Sql::fetchOne<Shot>(db, id)) {
                    shot->updateStatus(db);
                }
            });
        } catch (const std::exception& error) {
            logger().error("Failed to update the status of shot %ld: %s", static_cast<long>(id),
                           Platform::describe(error));
        }
    }
}

std::size_t StorageCoordinator::handleBatch(std::deque<Driftwatch::FSEvent>& events) {
    if (needsOwnTurn(events.front())) {
        const Driftwatch::FSEvent event = events.front();
        events.pop_front();
        handle(event);
        noteWaitingFiles({event}, -1);
        return 1;
    }
    std::vector<LiveReadAhead::Request> reads;
    for (std::size_t index = 0; index < std::min(events.size(), maximumBatch) && !needsOwnTurn(events[index]);
         ++index) {
        addReads(events[index], m_shotlistUpdates, reads);
    }
    LiveReadAhead readAhead(reads, LiveReadAhead::helperCount());
    m_readAhead = &readAhead;
    struct Done {
        LiveReadAhead*& readAhead;
        ~Done() { readAhead = nullptr; }
    } done{m_readAhead};
    std::size_t written = 0;
    std::vector<Driftwatch::FSEvent> handled;
    const auto start = Clock::now();
    try {
        inBatch([&] {
            while (!events.empty() && written < maximumBatch && !needsOwnTurn(events.front()) &&
                   (written == 0 || Clock::now() - start < batchBudget) && !m_groups->isCancelled()) {
                handled.push_back(events.front());
                events.pop_front();
                ++written;
                handle(handled.back());
            }
        });
    } catch (const std::exception& error) {
        logger().error("Failed to write %ld file events: %s", static_cast<long>(written),
                       Platform::describe(error));
        noteWriteFailure(error);
    }
    // Counted down once the batch is committed, with the events.
    noteWaitingFiles(handled, -1);
    return written;
}

void StorageCoordinator::startMonitoring() {
    logger().notice("Beginning to monitor %s", lastComponent(m_captureFolder));
    m_stream->start();
}

void StorageCoordinator::stopMonitoring() {
    logger().notice("Stopping monitoring %s", lastComponent(m_captureFolder));
    {
        std::lock_guard lock(m_streamMutex);
        m_stopping = true;
        // A stream handed over goes on for the watcher that took it.
        if (!m_handedOver) {
            m_stream->stop();
        }
    }
    m_groups->close();
}

void StorageCoordinator::discardPending() {
    logger().notice("Stopping monitoring %s, dropping %d file events not yet written",
                    lastComponent(m_captureFolder), m_pending.load());
    {
        std::lock_guard lock(m_streamMutex);
        m_stopping = true;
        if (!m_handedOver) {
            m_stream->stop();
        }
    }
    m_groups->cancel();
}

QString StorageCoordinator::relativePath(const QUrl& url) const {
    const QString path = url.toLocalFile();
    return path.startsWith(m_captureFolderPath) ? path.mid(m_captureFolderPath.size()) : path;
}

bool StorageCoordinator::isExcluded(const QString& relativePath) const {
    return Keelstone::CaptureFolderFilter(m_testFolderName).path(relativePath) !=
           Keelstone::CaptureFolderFilter::Verdict::kept;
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
    const bool exists = QFileInfo::exists(url.toLocalFile());
    try {
        write([&](Database& db) {
            std::optional<ShotURL> row = ShotURL::find(url, db);
            if (!row) {
                logger().debug("No shot for path %s", url.toString());
                return;
            }
            logger().notice("Found shot %ld for path %s", row->shotlistID, url.toString());
            logger().info("Watched folder %s for shot %ld has %s", lastComponent(url), row->shotlistID,
                          exists ? QStringLiteral("appeared") : QStringLiteral("been deleted"));
            db.execute(QStringLiteral("UPDATE shotURL SET pathExists = ? WHERE shotlistID = ?"),
                       {exists, row->shotlistID});
        });
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

void StorageCoordinator::addFile(const QUrl& url) {
    const QString path = relativePath(url);
    try {
        const ValuesRead* valuesRead = nullptr;
        const ResourceValues values = resourceValues(url, &valuesRead);
        if (values.contentType != QStringLiteral("raw")) {
            logger().notice("Not adding to shotlist file %s, it's not a raw image", path);
            return;
        }
        if (isExcluded(path)) {
            logger().notice("Not adding to shotlist file %s, the capture-folder index leaves it out", path);
            return;
        }
        logger().info("Adding file at %s to shotlist", path);
        CaptureOneMetadata metadata(url);
        const SidecarsRead* sidecarsRead = nullptr;
        try {
            sidecarsRead = readSidecars(metadata);
        } catch (const std::exception& error) {
            logger().error("Failed to read metadata for new file %s: %s", path, Platform::describe(error));
        }
        write([&](Database& db) {
            Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
            std::optional<Shot> shot = matchingShot(db, path);
            std::optional<CaptureFile> file = CaptureFile::create(
                path, shot ? shot->id : std::nullopt, metadata, CaptureFile::ResourceValues{values.fileSize});
            if (!file) {
                logger().error("Failed to create new file %s", path);
                return;
            }
            // A stored file of the same path is replaced, with its outputs.
            db.cachedStatement(QStringLiteral("DELETE FROM captureFile WHERE path = ?")).execute({path});
            file->id = std::nullopt;
            Platform::Sql::insert(db, *file);
            file->id = db.lastInsertedRowID();
            if (Batch* batch = currentBatch()) {
                batch->writtenFrom.insert(path, {sidecarsRead, valuesRead});
            }
            logger().notice("Created capture file %s for shot %s", path,
                            shot ? shot->name : QStringLiteral("none"));
            if (!shot) {
                return;
            }
            std::vector<Keelstone::DecodedOutputPattern> unbatched;
            for (const Keelstone::DecodedOutputPattern& pattern : outputPatterns(db, unbatched)) {
                if (const auto output = Keelstone::generateOutputFile(
                        db, *shot, *file, pattern, m_outputFolder, tokenManager, m_documentName)) {
                    logger().notice("Created output file %s", output->description());
                }
            }
            updateStatus(db, *shot);
        });
    } catch (const std::exception& error) {
        logger().error("Failed to save file at %s to shotlist: %s", path, Platform::describe(error));
        noteWriteFailure(error);
    }
}

std::optional<Shot> StorageCoordinator::matchingShot(Database& db, const QString& path) {
    // The matcher keeps only the order and the expressions; the row is read now, with
    // the status (and dropped flag) the file's status update starts from.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<std::int64_t> id = m_matchers->matcher(db).shotIDFor(path);
        if (!id) {
            return std::nullopt;
        }
        if (std::optional<Shot> shot = Platform::Sql::fetchOne<Shot>(db, *id)) {
            return shot;
        }
        m_matchers->reset();
    }
    return std::nullopt;
}

StorageCoordinator::ResourceValues StorageCoordinator::resourceValues(const QUrl& url,
                                                                      const ValuesRead** readAhead) {
    LiveReadAhead* reads = currentBatch() ? m_readAhead : nullptr;
    const LiveReadAhead::Values* read = reads ? reads->values(url.toLocalFile()) : nullptr;
    if (readAhead) {
        *readAhead = read;
    }
    return read ? read->take() : ResourceValues::read(url);
}

const StorageCoordinator::SidecarsRead* StorageCoordinator::readSidecars(CaptureOneMetadata& metadata) {
    LiveReadAhead* reads = currentBatch() ? m_readAhead : nullptr;
    const LiveReadAhead::Sidecars* read = reads ? reads->sidecars(metadata.rawURL.toLocalFile()) : nullptr;
    if (!read) {
        Keelstone::readSidecars(metadata);
        return nullptr;
    }
    // What the read took in before a failure stays, as after a read of its own.
    QUrl url = std::move(metadata.rawURL);
    metadata = read->value;
    metadata.rawURL = std::move(url);
    read->take();
    return read;
}

void StorageCoordinator::removeFile(const QUrl& url) {
    const QString path = relativePath(url);
    try {
        write([&](Database& db) {
            if (Batch* batch = currentBatch()) {
                batch->writtenFrom.remove(path);
            }
            const std::optional<CaptureFile> file = captureFileAt(db, path);
            if (!file) {
                return;
            }
            std::optional<Shot> shot = file->assignedShot().fetchOne(db);
            db.execute(QStringLiteral("DELETE FROM captureFile WHERE id = ?"), {*file->id});
            if (shot) {
                updateStatus(db, *shot);
            }
        });
    } catch (const std::exception& error) {
        logger().error("Failed to remove url %s from file list: %s", lastComponent(url),
                       Platform::describe(error));
        noteWriteFailure(error);
    }
}

void StorageCoordinator::reconcileRenamedFile(const QUrl& url) {
    if (QFileInfo::exists(url.toLocalFile())) {
        logger().notice("%s does exists, adding to shotlist", lastComponent(url));
        addFile(url);
    } else {
        logger().notice("%s does not exist, removing from shotlist", lastComponent(url));
        removeFile(url);
    }
}

void StorageCoordinator::updateMetadata(const QUrl& url) {
    try {
        const ValuesRead* valuesRead = nullptr;
        const ResourceValues values = resourceValues(url, &valuesRead);
        if (!values.contentType || !values.isHidden || *values.isHidden) {
            return;
        }
        QUrl target = url;
        const bool isSettings = isSettingsFile(values.contentType);
        if (isSettings) {
            target = rawFileOfSettings(url);
        }
        const QString path = relativePath(target);
        logger().info("Searching for capture file with path %s", path);
        Batch* batch = currentBatch();
        // A row this batch wrote is there: no later event of the batch removed it.
        const std::optional<Batch::Reads> written = batch && batch->writtenFrom.contains(path)
                                                        ? std::optional(batch->writtenFrom.value(path))
                                                        : std::nullopt;
        const bool known =
            written || read([&](Database& db) {
                return db.fetchOne(QStringLiteral("SELECT 1 FROM captureFile WHERE path = ? LIMIT 1"), {path})
                    .has_value();
            });
        if (!known) {
            logger().error("Could not find capture file for %s", path);
            return;
        }
        CaptureOneMetadata metadata(target);
        const SidecarsRead* sidecarsRead = readSidecars(metadata);
        if (written && sidecarsRead && written->sidecars == sidecarsRead &&
            (isSettings || written->values == valuesRead)) {
            logger().notice("Updated metadata of %s", path);
            return;
        }
        // Only the metadata columns (and a RAW file's size) of the row that still has
        // this path: a row deleted meanwhile is not brought back, its shot and outputs stay.
        const bool updated = write([&](Database& db) {
            std::optional<CaptureFile> file = captureFileAt(db, path);
            if (!file) {
                return false;
            }
            const CaptureFile stored = *file;
            file->updateMetadata(metadata);
            QSet<QString> columns{CaptureFile::columnName(Keelstone::CaptureFileColumn::starRating),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::colorTag),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureDate),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureAperture),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureShutterSpeed),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureISO),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::metadataSource)};
            // A file written in place appeared with the size it had then; its writer
            // closing it is when the size is final.
            if (!isSettings && values.fileSize) {
                file->fileSize = *values.fileSize;
                columns << CaptureFile::columnName(Keelstone::CaptureFileColumn::fileSize);
            }
            // A RAW file's sidecars come with several events each; the first brings the row
            // up to date, and the rest need not write it again.
            if (*file != stored) {
                Platform::Sql::update(db, *file, columns);
            }
            if (batch) {
                // A settings file leaves the size as it was written.
                batch->writtenFrom.insert(
                    path, {sidecarsRead, isSettings ? (written ? written->values : nullptr) : valuesRead});
            }
            return true;
        });
        if (updated) {
            logger().notice("Updated metadata of %s", path);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update metadata of %s: %s", lastComponent(url), Platform::describe(error));
        noteWriteFailure(error);
    }
}

void StorageCoordinator::catchUp(std::optional<QDateTime> since) {
    {
        std::lock_guard lock(m_catchUpMutex);
        m_catchUpRequest = CatchUpRequest{since};
        m_unfinishedCatchUp = CatchUpRequest{std::move(since)};
        // Up from the request on, so a watcher that takes over an unfinished catch-up
        // keeps the sign up across the change.
        m_catchingUp = true;
    }
    reportPending();
    // An empty group wakes the event loop, behind the groups already queued.
    m_groups->send(Driftwatch::EventGroup{});
}

std::optional<CatchUpRequest> StorageCoordinator::unfinishedCatchUp() const {
    std::lock_guard lock(m_catchUpMutex);
    // Files that failed to be written are found by the next watcher's catch-up.
    if (m_failedSince && (!m_unfinishedCatchUp || !m_unfinishedCatchUp->since ||
                          *m_failedSince < *m_unfinishedCatchUp->since)) {
        return CatchUpRequest{*m_failedSince};
    }
    return m_unfinishedCatchUp;
}

bool StorageCoordinator::writesFailed() const {
    std::lock_guard lock(m_catchUpMutex);
    return m_failedSince.has_value();
}

void StorageCoordinator::noteWriteFailure(const std::exception& error) {
    const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&error);
    if (database == nullptr || !database->isStorageFailure()) {
        return;
    }
    ++m_writeFailures;
    m_failedAgain = true;
    bool first = false;
    {
        std::lock_guard lock(m_catchUpMutex);
        // What failed waited since then; a sidecar may be written a little before its
        // event is taken in. A catch-up that failed needs its own start as well.
        QDateTime since = QDateTime::fromMSecsSinceEpoch(m_waitingSinceMs, Qt::UTC).addSecs(-5);
        if (m_unfinishedCatchUp && m_unfinishedCatchUp->since && *m_unfinishedCatchUp->since < since) {
            since = *m_unfinishedCatchUp->since;
        }
        first = !m_failedSince;
        if (first || since < *m_failedSince) {
            m_failedSince = since;
        }
    }
    if (first) {
        logger().error("New files in %s can't be recorded until the document can be written: %s",
                       lastComponent(m_captureFolder), Platform::describe(error));
        if (m_onWriteFailure) {
            m_onWriteFailure(database);
        }
    }
}

std::optional<std::chrono::milliseconds> StorageCoordinator::untilWriteRetry() const {
    if (m_catchUp || !m_shotlistUpdates || !writesFailed()) {
        return std::nullopt;
    }
    if (m_nextRetry == Clock::time_point{}) {
        return m_retryInterval;
    }
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_nextRetry - Clock::now()));
}

void StorageCoordinator::retryFailedWrites(bool writeWorked) {
    std::optional<QDateTime> since;
    {
        std::lock_guard lock(m_catchUpMutex);
        // A catch-up asked for or running finds the files as well: its end is awaited.
        if (!m_failedSince || m_catchUpRequest || m_catchUp || m_stopping || !m_shotlistUpdates) {
            return;
        }
        since = m_failedSince;
    }
    if (m_recovering) {
        m_recovering = false;
        if (!m_failedAgain) {
            {
                std::lock_guard lock(m_catchUpMutex);
                m_failedSince.reset();
            }
            m_retryInterval = writeRetryInterval;
            m_nextRetry = {};
            logger().notice("The files in %s that could not be recorded are recorded now",
                            lastComponent(m_captureFolder));
            if (m_onWriteFailure) {
                m_onWriteFailure(nullptr);
            }
            return;
        }
        m_retryInterval = std::min(m_retryInterval * 2, longestWriteRetry);
        m_nextRetry = Clock::now() + m_retryInterval;
    } else if (m_nextRetry == Clock::time_point{}) {
        m_nextRetry = Clock::now() + m_retryInterval;
    }
    if (!writeWorked && Clock::now() < m_nextRetry) {
        return;
    }
    logger().notice("Trying again to record the files in %s that could not be recorded",
                    lastComponent(m_captureFolder));
    m_failedAgain = false;
    m_recovering = true;
    catchUp(since);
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
    return read([](Database& db) {
        QHash<QString, std::int64_t> sizes;
        for (const Platform::Sql::Row& row :
             db.fetchAll(QStringLiteral("SELECT path, fileSize FROM captureFile"))) {
            sizes.insert(row.get<QString>(u"path"), row.get<std::int64_t>(u"fileSize"));
        }
        return sizes;
    });
}

void StorageCoordinator::reconcile() {
    if (!m_shotlistUpdates) {
        return;
    }
    m_catchingUp = true;
    reportPending();
    try {
        const CaptureFolderComparison comparison = *compareCaptureFolder(
            m_captureFolderPath, m_testFolderName, [this] { return storedSizes(); }, std::nullopt, false,
            [] { return false; }, logger());
        tellSkipped(comparison);
        const int count = static_cast<int>(comparison.removed.size() + comparison.added.size());
        m_catchUpPending += count;
        reportPending();
        // A rescan finishes though monitoring stops, as the events it stands for would
        // have been handled.
        reconcileFiles(comparison.removed, &StorageCoordinator::removeFile);
        reconcileFiles(comparison.added, &StorageCoordinator::addFile);
    } catch (const std::exception& error) {
        logger().error("Failed to rescan %s: %s", lastComponent(m_captureFolder), Platform::describe(error));
    }
    {
        std::lock_guard lock(m_catchUpMutex);
        m_catchingUp = m_catchUpRequest.has_value() || m_catchUp != nullptr;
    }
    reportPending();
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
            inBatch([&] {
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
        m_catchUpPending -= written;
        reportPending();
    }
}

} // namespace Tessery
