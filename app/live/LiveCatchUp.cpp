#include "app/live/LiveCatchUp.h"

#include "app/live/CaptureFolderComparison.h"
#include "app/live/CatchUpRun.h"
#include "app/live/CountedFolder.h"
#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveLogger.h"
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
#include <limits>
#include <utility>
#include <vector>

namespace Tessery {

namespace {

using Keelstone::ShotURL;
using Platform::Sql::Database;

const Platform::Logger& logger() {
    return liveLogger();
}

} // namespace

LiveCatchUp::LiveCatchUp(QString folderName, QString captureFolderPath, std::optional<QString> testFolderName,
                         bool shotlistUpdates, Platform::Sql::DatabaseQueue& dbQueue,
                         const LiveWriteRetry& retry, const std::atomic<bool>& stopping,
                         std::shared_ptr<CountedFolder> countedFolder)
    : m_folderName(std::move(folderName))
    , m_captureFolderPath(std::move(captureFolderPath))
    , m_testFolderName(std::move(testFolderName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_dbQueue(dbQueue)
    , m_retry(retry)
    , m_stopping(stopping)
    , m_countedFolder(std::move(countedFolder)) {}

LiveCatchUp::~LiveCatchUp() = default;

void LiveCatchUp::ask(std::optional<QDateTime> since, CatchUpRequest::Cause cause,
                      std::optional<std::int64_t> countedUpTo, bool inDoubt) {
    const Platform::MutexLocker lock(m_mutex);
    m_unfinished =
        CatchUpRequest::earlier(CatchUpRequest{std::move(since), cause, countedUpTo, inDoubt}, m_unfinished);
    m_request = m_unfinished;
}

void LiveCatchUp::owe(const CatchUpRequest& request) {
    const Platform::MutexLocker lock(m_mutex);
    m_unfinished = CatchUpRequest::earlier(request, m_unfinished);
}

void LiveCatchUp::forgetEvidence() {
    m_foreign = false;
    const Platform::MutexLocker lock(m_mutex);
    for (std::optional<CatchUpRequest>* request : {&m_unfinished, &m_request}) {
        if (*request) {
            (*request)->countedUpTo.reset();
        }
    }
}

CatchUpRequest LiveCatchUp::countAtTheUsersWord(const std::optional<Platform::FolderIdentity>& identity) {
    if (m_countedFolder && identity) {
        m_countedFolder->record(identity);
    }
    m_countedAtTheUsersWord = true;
    m_foreign = false;
    const Platform::MutexLocker lock(m_mutex);
    // What was owed to the folder, every stored file now evidence of it, and no file that
    // arrives held for a decision made.
    CatchUpRequest request =
        m_unfinished.value_or(CatchUpRequest{std::nullopt, CatchUpRequest::Cause::watchResumed});
    request.countedUpTo.reset();
    request.inDoubt = false;
    m_unfinished = request;
    if (m_request) {
        m_request->countedUpTo.reset();
        m_request->inDoubt = false;
    }
    return request;
}

std::optional<CatchUpRequest> LiveCatchUp::unfinished() const {
    const std::optional<QDateTime> failedSince = m_retry.failedSince();
    const Platform::MutexLocker lock(m_mutex);
    // Files that failed to be written are found by the next watcher's catch-up.
    if (failedSince && (!m_unfinished || !m_unfinished->since || *failedSince < *m_unfinished->since)) {
        return CatchUpRequest{*failedSince, CatchUpRequest::Cause::failedWrites,
                              m_unfinished ? m_unfinished->countedUpTo : std::nullopt,
                              m_unfinished && m_unfinished->inDoubt};
    }
    return m_unfinished;
}

std::optional<QDateTime> LiveCatchUp::unfinishedSince() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_unfinished ? m_unfinished->since : std::nullopt;
}

bool LiveCatchUp::catchingUp() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_request.has_value() || m_run != nullptr;
}

int LiveCatchUp::filesToWrite() const {
    return m_run && m_run->isWriting() ? static_cast<int>(m_run->remaining()) : 0;
}

std::optional<std::chrono::milliseconds> LiveCatchUp::idleWait() const {
    bool canBegin = false;
    {
        const Platform::MutexLocker lock(m_mutex);
        canBegin = m_request && !m_run;
    }
    // While a catch-up has files to write, the loop only looks for live events.
    const bool catchUpWrites = m_run && m_run->isWriting();
    const std::optional<std::chrono::milliseconds> retry = untilWriteRetry();
    return catchUpWrites || canBegin ? std::optional(std::chrono::milliseconds(0)) : retry;
}

std::optional<std::chrono::milliseconds> LiveCatchUp::untilWriteRetry() const {
    if (m_run || !m_shotlistUpdates) {
        return std::nullopt;
    }
    return m_retry.untilRetry();
}

void LiveCatchUp::catchUpIfAsked(const std::function<void()>& wake) {
    if (m_run) {
        switch (m_run->takeComparison()) {
        case CatchUpRun::State::gaveUp:
            endCatchUp(false);
            break;
        case CatchUpRun::State::compared:
            // What arrived meanwhile is written now, or left uncounted with the folder.
            m_deciding = false;
            logger().notice("Catching up: %lld files added, %lld changed",
                            static_cast<long long>(m_run->count(LiveEventPlan::Kind::add)),
                            static_cast<long long>(m_run->count(LiveEventPlan::Kind::metadata)));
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
    case CatchUpRequest::Cause::folderChosen:
        logger().notice("Catching up with %s after it was chosen", m_folderName);
        break;
    case CatchUpRequest::Cause::lostEvents:
        logger().notice("Catching up with %s after lost file events", m_folderName);
        break;
    }
    if (!m_shotlistUpdates) {
        // Capture files are left alone: it stays owed to the next watcher that counts them.
        endCatchUp(false);
        return;
    }
    const auto [countedBefore, evidence] = evidenceFor(*request);
    m_deciding = request->inDoubt;
    m_run = std::make_unique<CatchUpRun>(
        [this, request = *request, countedBefore = countedBefore,
         evidence = evidence]() -> std::optional<CaptureFolderComparison> {
            try {
                const std::optional<CountedFolder::Proof> proof = proveFolder();
                std::optional<CaptureFolderComparison> comparison = compareCaptureFolder(
                    m_captureFolderPath, m_testFolderName,
                    [&] { return storedFiles(countedBefore, evidence); }, request.since, true,
                    [this] { return m_stopping.load(); }, logger());
                if (comparison) {
                    holdToProof(*comparison, proof);
                    CatchUpRun::comparedForTesting();
                    if (comparison->holdsNoneOfTheStored) {
                        // The files counted as they arrive in it from now on are no evidence
                        // of it, for this catch-up and the ones owed after it.
                        if (m_countedFolder) {
                            m_countedFolder->boundCounted(evidence);
                        }
                        const Platform::MutexLocker lock(m_mutex);
                        if (m_unfinished) {
                            m_unfinished->countedUpTo =
                                CatchUpRequest::fewer(m_unfinished->countedUpTo, evidence);
                        }
                    }
                    tellChecked(request, *comparison, evidence);
                }
                return comparison;
            } catch (const std::exception& error) {
                logger().error("Failed to rescan %s: %s", m_folderName, Platform::describe(error));
                tellWalkFailed(error);
                // A folder that cannot be walked now will not be walked by this watcher
                // either: it stays owed to the next one.
                CaptureFolderComparison unseen;
                unseen.unseen = true;
                return unseen;
            }
        },
        // Wakes the event loop, which takes the comparison in on its next turn.
        wake);
}

bool LiveCatchUp::takeFiles(std::deque<LiveWork>& work) {
    if (!m_run || !m_run->isWriting()) {
        return false;
    }
    if (m_stopping) {
        endCatchUp(false);
        return false;
    }
    // Each file is a savepoint of the batch's transaction, as a live event is.
    for (const CatchUpRun::File& file : m_run->take(LiveBatchLimits::maximumBatch)) {
        work.push_back(LiveWork::file(file.kind, QUrl::fromLocalFile(m_captureFolderPath + file.path)));
    }
    return true;
}

void LiveCatchUp::filesWritten(std::size_t written) {
    m_run->written(written);
    if (m_run->remaining() == 0) {
        // What it did not see stays owed, to the next catch-up that can see it.
        endCatchUp(!m_run->leftUnseen());
    }
}

void LiveCatchUp::ended() {
    if (m_run) {
        endCatchUp(false);
    }
}

void LiveCatchUp::endCatchUp(bool finished) {
    m_run.reset();
    m_deciding = false;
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
    // A catch-up asked for while this one ran starts on the next turn.
    const Platform::MutexLocker lock(m_mutex);
    if (finished && !m_request) {
        m_unfinished.reset();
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

void LiveCatchUp::noteFolderLost() {
    if (m_run) {
        m_run->noteFolderLost();
    }
}

LiveCatchUp::Rescan LiveCatchUp::rescanWork() {
    logger().notice("Rescanning %s after lost file events", m_folderName);
    Rescan rescan;
    if (m_shotlistUpdates) {
        try {
            const std::pair<std::int64_t, std::int64_t> bounds = evidenceFor({});
            const std::int64_t countedBefore = bounds.first;
            const std::int64_t evidence = bounds.second;
            const std::optional<CountedFolder::Proof> proof = proveFolder();
            CaptureFolderComparison comparison = *compareCaptureFolder(
                m_captureFolderPath, m_testFolderName, [&] { return storedFiles(countedBefore, evidence); },
                std::nullopt, false, [] { return false; }, logger());
            holdToProof(comparison, proof);
            tellChecked(CatchUpRequest{std::nullopt, CatchUpRequest::Cause::lostEvents}, comparison,
                        evidence);
            for (const QString& path : comparison.added) {
                rescan.work.push_back(LiveWork::file(LiveEventPlan::Kind::add,
                                                     QUrl::fromLocalFile(m_captureFolderPath + path)));
            }
            rescan.files = static_cast<int>(rescan.work.size());
        } catch (const std::exception& error) {
            logger().error("Failed to rescan %s: %s", m_folderName, Platform::describe(error));
            tellWalkFailed(error);
        }
    }
    try {
        const std::vector<ShotURL> rows =
            m_dbQueue.read([](Database& db) { return ShotURL::all().fetchAll(db); });
        for (const ShotURL& row : rows) {
            rescan.work.push_back(LiveWork::file(LiveEventPlan::Kind::shotFolder, row.path));
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
    return rescan;
}

std::optional<CountedFolder::Proof> LiveCatchUp::proveFolder() const {
    if (!m_countedFolder) {
        return std::nullopt;
    }
    return m_countedFolder->proofOf(m_captureFolderPath);
}

void LiveCatchUp::holdToProof(CaptureFolderComparison& comparison,
                              const std::optional<CountedFolder::Proof>& proof) const {
    if (!proof || comparison.holdsNoneOfTheStored || m_countedAtTheUsersWord) {
        return;
    }
    switch (*proof) {
    case CountedFolder::Proof::same:
        return;
    case CountedFolder::Proof::unrecorded:
        // The folder that holds the stored files, as their shape says, is the one counted
        // in from now on.
        m_countedFolder->recordFolderAt(m_captureFolderPath);
        return;
    case CountedFolder::Proof::other:
    case CountedFolder::Proof::unknown:
        break;
    }
    if (comparison.added.isEmpty() && comparison.changed.isEmpty()) {
        return;
    }
    comparison.notProven = true;
    comparison.identityUnknown = *proof == CountedFolder::Proof::unknown;
    comparison.wouldAdd = static_cast<std::size_t>(comparison.added.size());
    comparison.wouldChange = static_cast<std::size_t>(comparison.changed.size());
    logger().error("Adding none of the %lld files in %s and reading none of %lld counted files again: it is "
                   "not proven the folder they were counted in (%s)",
                   static_cast<long long>(comparison.wouldAdd), m_folderName,
                   static_cast<long long>(comparison.wouldChange),
                   comparison.identityUnknown ? QStringLiteral("its disk gives no identity")
                                              : QStringLiteral("another disk or folder"));
    comparison.holdsNoneOfTheStored = true;
    comparison.added.clear();
    comparison.changed.clear();
}

std::pair<std::int64_t, std::int64_t> LiveCatchUp::evidenceFor(const CatchUpRequest& request) {
    std::optional<std::int64_t> countedUpTo = request.countedUpTo;
    {
        // One owed to this watcher, by a comparison that found the folder holding none.
        const Platform::MutexLocker lock(m_mutex);
        if (m_unfinished) {
            countedUpTo = CatchUpRequest::fewer(countedUpTo, m_unfinished->countedUpTo);
        }
    }
    // Files counted as they arrive while the folder is walked say nothing of it, and are
    // not looked for in it.
    std::int64_t before = std::numeric_limits<std::int64_t>::max();
    try {
        before = lastCounted();
    } catch (const std::exception& error) {
        logger().error("Could not read the files counted in %s: %s", m_folderName, Platform::describe(error));
    }
    return {before, std::min(before, countedUpTo.value_or(before))};
}

std::int64_t LiveCatchUp::lastCounted() {
    return m_dbQueue.read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT max(id) FROM captureFile")).value_or(0);
    });
}

StoredFiles LiveCatchUp::storedFiles(std::int64_t before, std::int64_t evidence) {
    // Ids only grow (AUTOINCREMENT), and a file written again takes a new one: the rows up
    // to `before` are those stored when the comparison began.
    StoredFiles stored = m_dbQueue.read([before, evidence](Database& db) {
        StoredFiles stored;
        for (const Platform::Sql::Row& row : db.fetchAll(
                 QStringLiteral("SELECT id, path, fileSize FROM captureFile WHERE id <= ?"), {before})) {
            const QString path = row.get<QString>(u"path");
            stored.sizes.insert(path, row.get<std::int64_t>(u"fileSize"));
            if (row.get<std::int64_t>(u"id") > evidence) {
                stored.noEvidence.insert(path);
            }
        }
        return stored;
    });
    stored.exposureDates = [this, evidence](const QStringList& paths) {
        return m_dbQueue.read([&](Database& db) {
            QHash<QString, QDateTime> dates;
            for (const QString& path : paths) {
                if (const std::optional<QDateTime> date = db.fetchValue<QDateTime>(
                        QStringLiteral("SELECT exposureDate FROM captureFile WHERE path = ? AND id <= ?"),
                        {path, evidence})) {
                    dates.insert(path, *date);
                }
            }
            return dates;
        });
    };
    return stored;
}

void LiveCatchUp::tellChecked(const CatchUpRequest& request, const CaptureFolderComparison& comparison,
                              std::int64_t countedUpTo) {
    if (comparison.holdsNoneOfTheStored) {
        logger().error("Keeping every stored file of %s and adding none: the folder holds none of them",
                       m_folderName);
        // In doubt, nothing that arrived since it was at the path was counted: nor is
        // anything that arrives from now on, so that all of it stays uncounted alike. Nor,
        // in a folder not proven the one counted in, until the user says to count it: no
        // file of it is added, nor a counted row read again from it, before the answer.
        if ((request.inDoubt || comparison.notProven) && !m_foreign.exchange(true)) {
            logger().error("%s is another folder than the one its files were counted in, counting nothing "
                           "that arrives in it",
                           m_folderName);
        }
    } else {
        m_foreign = false;
    }
    if (m_onChecked) {
        FolderCheck check{comparison.stored,    comparison.holdsNoneOfTheStored,
                          comparison.notStored, comparison.missing,
                          countedUpTo,          !m_foreign};
        check.notProven = comparison.notProven;
        check.identityUnknown = comparison.identityUnknown;
        check.wouldAdd = comparison.wouldAdd;
        check.wouldChange = comparison.wouldChange;
        m_onChecked(request, check);
    }
    if (comparison.skipped.empty() || !m_onSkipped) {
        return;
    }
    const auto any = [&](bool (*kind)(const Keelstone::CaptureFolderWalkError&)) {
        return std::any_of(comparison.skipped.begin(), comparison.skipped.end(), kind);
    };
    const bool leftOut = any([](const Keelstone::CaptureFolderWalkError& item) {
        return item.isFolder() && !item.isReadInPart();
    });
    const bool readInPart =
        any([](const Keelstone::CaptureFolderWalkError& item) { return item.isReadInPart(); });
    m_onSkipped(Keelstone::skippedFoldersMessage(comparison.skipped, Keelstone::SkippedBy::catchUp),
                leftOut ? QStringLiteral("The files counted in them before are kept. Index Capture Folder "
                                         "counts them anew once they can be read.")
                : readInPart ? QStringLiteral("What was counted before of the items that could not be looked "
                                              "at is kept.")
                             : QString());
}

void LiveCatchUp::tellWalkFailed(const std::exception& error) const {
    const auto* walkError = dynamic_cast<const Keelstone::CaptureFolderWalkError*>(&error);
    if (!walkError || !m_onSkipped) {
        return;
    }
    // The walk often fails before the watch's end is heard: told now, the departure that
    // follows would be a second alert for one event. Whatever part of the folder failed,
    // the folder is walked again when it is back.
    if (m_folderAway && m_folderAway()) {
        logger().notice("%s is no longer at its path, leaving its failed walk to its departure",
                        m_folderName);
        return;
    }
    QString reason = walkError->failureReason();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) {
        reason += QLatin1Char('.');
    }
    m_onSkipped(walkError->description(),
                (reason + QStringLiteral(" The files counted in it before are kept. Index Capture Folder "
                                         "counts it anew once it can be read."))
                    .trimmed());
}

} // namespace Tessery
