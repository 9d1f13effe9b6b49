#include "app/live/LiveCatchUp.h"

#include "app/live/CaptureFolderComparison.h"
#include "app/live/CatchUpRun.h"
#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveLogger.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveTransaction.h"
#include "app/live/LiveWriteRetry.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/CaptureFolderWalk.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Tessery {

namespace {

using Clock = std::chrono::steady_clock;
using Keelstone::ShotURL;
using Platform::Sql::Database;

const Platform::Logger& logger() {
    return liveLogger();
}

} // namespace

LiveCatchUp::LiveCatchUp(Owner& owner, QString folderName, QString captureFolderPath,
                         std::optional<QString> testFolderName, bool shotlistUpdates,
                         LiveTransaction& transaction, LivePendingCount& pending, LiveWriteRetry& retry)
    : m_owner(owner)
    , m_folderName(std::move(folderName))
    , m_captureFolderPath(std::move(captureFolderPath))
    , m_testFolderName(std::move(testFolderName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_transaction(transaction)
    , m_pending(pending)
    , m_retry(retry) {}

LiveCatchUp::~LiveCatchUp() = default;

void LiveCatchUp::ask(std::optional<QDateTime> since, CatchUpRequest::Cause cause) {
    {
        const Platform::MutexLocker lock(m_mutex);
        m_request = CatchUpRequest{since, cause};
        m_unfinished = CatchUpRequest{std::move(since), cause};
        // Up from the request on, so a watcher that takes over an unfinished catch-up
        // keeps the sign up across the change.
        m_pending.setCatchingUp(true);
    }
    m_pending.report();
    // An empty group wakes the event loop, behind the groups already queued.
    m_owner.wakeLoop();
}

std::optional<CatchUpRequest> LiveCatchUp::unfinished() const {
    const std::optional<QDateTime> failedSince = m_retry.failedSince();
    const Platform::MutexLocker lock(m_mutex);
    // Files that failed to be written are found by the next watcher's catch-up.
    if (failedSince && (!m_unfinished || !m_unfinished->since || *failedSince < *m_unfinished->since)) {
        return CatchUpRequest{*failedSince, CatchUpRequest::Cause::failedWrites};
    }
    return m_unfinished;
}

void LiveCatchUp::noteWriteFailure(const std::exception& error) {
    std::optional<QDateTime> catchUpSince;
    {
        const Platform::MutexLocker lock(m_mutex);
        if (m_unfinished) {
            catchUpSince = m_unfinished->since;
        }
    }
    m_retry.noteFailure(error, m_pending.waitingSince(), catchUpSince);
}

std::optional<std::chrono::milliseconds> LiveCatchUp::idleWait() const {
    // While a catch-up has files to write, the loop only looks for live events.
    const bool catchUpWrites = m_run && m_run->isWriting();
    const std::optional<std::chrono::milliseconds> retry = untilWriteRetry();
    return catchUpWrites ? std::optional(std::chrono::milliseconds(0)) : retry;
}

std::optional<std::chrono::milliseconds> LiveCatchUp::untilWriteRetry() const {
    if (m_run || !m_shotlistUpdates) {
        return std::nullopt;
    }
    return m_retry.untilRetry();
}

void LiveCatchUp::retryFailedWrites(bool writeWorked) {
    {
        const Platform::MutexLocker lock(m_mutex);
        // A catch-up asked for or running finds the files as well: its end is awaited.
        if (m_request || m_run || m_owner.stopping() || !m_shotlistUpdates) {
            return;
        }
    }
    if (const std::optional<QDateTime> since = m_retry.due(writeWorked)) {
        ask(since, CatchUpRequest::Cause::failedWrites);
    }
}

void LiveCatchUp::catchUpIfAsked() {
    if (m_run) {
        switch (m_run->takeComparison()) {
        case CatchUpRun::State::gaveUp:
            endCatchUp(false);
            break;
        case CatchUpRun::State::compared:
            logger().notice("Catching up: %lld files added, %lld removed, %lld changed",
                            static_cast<long long>(m_run->count(CatchUpRun::Step::add)),
                            static_cast<long long>(m_run->count(CatchUpRun::Step::remove)),
                            static_cast<long long>(m_run->count(CatchUpRun::Step::readAgain)));
            m_pending.noteCatchUpFiles(static_cast<int>(m_run->remaining()));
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
        const Platform::MutexLocker lock(m_mutex);
        request = std::exchange(m_request, std::nullopt);
    }
    if (!request) {
        return;
    }
    switch (request->cause) {
    case CatchUpRequest::Cause::opening:
        logger().notice("Catching up with %s after opening", m_folderName);
        break;
    case CatchUpRequest::Cause::reverting:
        logger().notice("Catching up with %s after reverting to the saved document", m_folderName);
        break;
    case CatchUpRequest::Cause::monitoringOn:
        logger().notice("Catching up with %s after monitoring was turned back on", m_folderName);
        break;
    case CatchUpRequest::Cause::failedWrites:
        logger().notice("Catching up with %s after files could not be recorded", m_folderName);
        break;
    case CatchUpRequest::Cause::watchResumed:
        logger().notice("Catching up with %s after watching it again", m_folderName);
        break;
    }
    if (!m_shotlistUpdates) {
        endCatchUp(true);
        return;
    }
    m_pending.setCatchingUp(true);
    m_pending.report();
    m_run = std::make_unique<CatchUpRun>(
        [this, since = request->since]() -> std::optional<CaptureFolderComparison> {
            try {
                std::optional<CaptureFolderComparison> comparison = compareCaptureFolder(
                    m_captureFolderPath, m_testFolderName, [this] { return storedSizes(); }, since, true,
                    [this] { return m_owner.stopping(); }, logger());
                if (comparison) {
                    tellSkipped(*comparison);
                }
                return comparison;
            } catch (const std::exception& error) {
                logger().error("Failed to rescan %s: %s", m_folderName, Platform::describe(error));
                tellWalkFailed(error);
                // A folder that cannot be walked now will not be walked by the next watcher either.
                return CaptureFolderComparison{};
            }
        },
        // Wakes the event loop, which takes the comparison in on its next turn.
        [this] { m_owner.wakeLoop(); });
}

void LiveCatchUp::writeCatchUpBatch() {
    if (!m_run || !m_run->isWriting()) {
        return;
    }
    CatchUpRun& run = *m_run;
    if (m_owner.stopping()) {
        endCatchUp(false);
        return;
    }
    // Each file is a savepoint of the batch's transaction, as a live event is; the count
    // drops once the batch is committed.
    int taken = 0;
    int written = 0;
    const auto start = Clock::now();
    try {
        m_transaction.inBatch([&] {
            while (written < static_cast<int>(LiveBatchLimits::maximumBatch) &&
                   (written == 0 || Clock::now() - start < LiveBatchLimits::batchBudget) &&
                   !m_owner.stopping()) {
                const std::optional<CatchUpRun::File> file = run.nextFile(taken);
                if (!file) {
                    break;
                }
                const QUrl url = QUrl::fromLocalFile(m_captureFolderPath + file->path);
                switch (file->step) {
                case CatchUpRun::Step::remove:
                    m_owner.removeFile(url);
                    break;
                case CatchUpRun::Step::add:
                    m_owner.addFile(url);
                    break;
                case CatchUpRun::Step::readAgain:
                    m_owner.updateMetadata(url);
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

void LiveCatchUp::ended() {
    if (m_run) {
        endCatchUp(false);
    }
}

void LiveCatchUp::endCatchUp(bool finished) {
    if (m_run) {
        m_pending.noteCatchUpFiles(-static_cast<int>(m_run->remaining()));
        m_run.reset();
    }
    std::optional<CatchUpRequest> caughtUp;
    if (finished) {
        const Platform::MutexLocker lock(m_mutex);
        if (!m_request) {
            caughtUp = m_unfinished;
        }
    }
    // Told before the sign goes down, so that whoever waits for it finds the gap closed.
    // A watcher that leaves capture files alone has caught up with nothing.
    if (caughtUp && m_shotlistUpdates && m_onCaughtUp) {
        m_onCaughtUp(*caughtUp);
    }
    bool askedAgain = false;
    {
        const Platform::MutexLocker lock(m_mutex);
        askedAgain = m_request.has_value();
        if (finished && !askedAgain) {
            m_unfinished.reset();
        }
        m_pending.setCatchingUp(askedAgain);
    }
    m_pending.report();
    // A catch-up asked for while this one ran woke the loop for nothing: it starts on
    // the next turn.
    if (askedAgain) {
        m_owner.wakeLoop();
    }
}

void LiveCatchUp::noteLiveEvent(const LiveEventPlan& plan) {
    if (!m_run) {
        return;
    }
    if (plan.settlesRescan) {
        m_run->noteRescan();
    }
    if (plan.settlesExistence) {
        m_run->noteExistenceSettled(*plan.settlesExistence);
    }
    if (plan.settlesMetadata) {
        m_run->noteMetadataRead(*plan.settlesMetadata);
    }
}

void LiveCatchUp::rescan() {
    logger().notice("Rescanning %s after lost file events", m_folderName);
    reconcile();
    try {
        const std::vector<ShotURL> rows =
            m_transaction.queue().read([](Database& db) { return ShotURL::all().fetchAll(db); });
        for (const ShotURL& row : rows) {
            m_owner.updateShotFolder(row.path);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

QHash<QString, std::int64_t> LiveCatchUp::storedSizes() {
    return m_transaction.read([](Database& db) { return Keelstone::storedFileSizes(db); });
}

void LiveCatchUp::reconcile() {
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
        reconcileFiles(comparison.removed, &Owner::removeFile);
        reconcileFiles(comparison.added, &Owner::addFile);
    } catch (const std::exception& error) {
        logger().error("Failed to rescan %s: %s", m_folderName, Platform::describe(error));
        tellWalkFailed(error);
    }
    {
        const Platform::MutexLocker lock(m_mutex);
        m_pending.setCatchingUp(m_request.has_value() || m_run != nullptr);
    }
    m_pending.report();
}

void LiveCatchUp::tellSkipped(const CaptureFolderComparison& comparison) const {
    if (comparison.emptyFolder) {
        logger().error("Keeping every stored file of %s: the folder is empty or not mounted", m_folderName);
        if (m_onSkipped) {
            m_onSkipped(QStringLiteral("The capture folder “%1” is empty or not mounted.")
                            .arg(m_captureFolderPath.size() > 1 ? m_captureFolderPath.chopped(1)
                                                                : m_captureFolderPath),
                        QStringLiteral("The files counted in it before are kept. If they were removed on "
                                       "purpose, Index Capture Folder counts the folder anew."));
        }
    }
    if (comparison.skipped.empty() || !m_onSkipped) {
        return;
    }
    const bool folders =
        std::any_of(comparison.skipped.begin(), comparison.skipped.end(),
                    [](const Keelstone::CaptureFolderWalkError& item) { return item.isFolder(); });
    m_onSkipped(Keelstone::skippedFoldersMessage(comparison.skipped, Keelstone::SkippedBy::catchUp),
                folders ? QStringLiteral("The files counted in them before are kept.") : QString());
}

void LiveCatchUp::tellWalkFailed(const std::exception& error) const {
    const auto* walkError = dynamic_cast<const Keelstone::CaptureFolderWalkError*>(&error);
    if (!walkError || !m_onSkipped) {
        return;
    }
    QString reason = walkError->failureReason();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) {
        reason += QLatin1Char('.');
    }
    m_onSkipped(walkError->description(),
                (reason + QStringLiteral(" The files counted in it before are kept.")).trimmed());
}

void LiveCatchUp::reconcileFiles(const QStringList& paths, void (Owner::*apply)(const QUrl&)) {
    qsizetype next = 0;
    while (next < paths.size()) {
        // Each file is a savepoint of the batch's transaction, as a live event is; the
        // count drops once the batch is committed.
        int written = 0;
        const auto start = Clock::now();
        try {
            m_transaction.inBatch([&] {
                while (next < paths.size() && written < static_cast<int>(LiveBatchLimits::maximumBatch) &&
                       (written == 0 || Clock::now() - start < LiveBatchLimits::batchBudget)) {
                    (m_owner.*apply)(QUrl::fromLocalFile(m_captureFolderPath + paths[next++]));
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
