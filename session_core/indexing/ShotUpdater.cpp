/*
 * Reassigns every capture file of a document to its shots inside the caller's transaction. The
 * constructor takes a snapshot of the shots in name order and of the capture pattern.
 * updateShotlist gathers the found outputs and optionally unassigns every file. Then for each shot
 * it assigns files, regenerates expected outputs and updates the status, reporting one progress
 * unit per shot.
 */
#include "session_core/indexing/ShotUpdater.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/indexing/ProgressThrottle.h"

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    // A function-local static: made once on first use and shared by every run.
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("AssignCaptureFiles"));
    return instance;
}

} // namespace

ShotUpdater::ShotUpdater(Platform::Sql::Database& db, const Quillmark::TokenManager& tokenManager,
                         std::optional<QString> documentName)
    : m_progress(Progress::make())
    , m_shotlist(Shot::all().orderByName().fetchAll(db))
    , m_capturePattern(MatchingPattern::capturePattern(db))
    , m_tokenManager(&tokenManager)
    , m_documentName(std::move(documentName)) {}

void ShotUpdater::updateShotlist(Platform::Sql::Database& db, std::shared_ptr<Progress>& progress, bool reset,
                                 std::optional<FoundOutputs> given) const {
    // Handed out before any work, so the caller holds this run's progress even when a later step
    // throws.
    progress = m_progress;
    const Quillmark::PatternItems items = m_tokenManager->decode(m_capturePattern.pattern);
    m_progress->setDescription(QStringLiteral("Updating Shotlist"));
    // One unit per shot: 40 shots give a total of 40, counted as each shot begins.
    m_progress->setTotalUnitCount(static_cast<std::int64_t>(m_shotlist.size()));
    m_progress->setCompletedUnitCount(0);
    // Gathered before the reset: a file that leaves a shot takes its outputs out of the
    // shot's own list.
    const FoundOutputs found = given ? std::move(*given) : foundOutputs(db);
    if (reset) {
        logger().notice("Resetting all capture file shot assignments.");
        // Rows already unassigned stay as they are: the index on shotlistId is not
        // rewritten for them.
        db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = NULL WHERE shotlistId IS NOT NULL"));
    }
    const std::vector<DecodedOutputPattern> outputPatterns = decodedOutputPatterns(db, *m_tokenManager);
    ProgressThrottle throttle(m_progress);
    for (const Shot& listed : m_shotlist) {
        throttle.completed(1, listed.name);
        // A copy, because the kept list is const here and the assignment and status steps write to
        // the shot; the snapshot stays as read.
        Shot shot = listed;
        assignCaptureFiles(db, shot, m_capturePattern, items, *m_tokenManager, m_documentName, true);
        generateOutputFiles(db, shot, outputPatterns, *m_tokenManager, m_documentName, found);
        shot.updateStatus(db);
    }
    // Finishes with the last shot's name, or an empty name when there are no shots.
    throttle.finish(m_shotlist.empty() ? QString() : m_shotlist.back().name);
    logger().info("Finished updating capture files.");
}

} // namespace Keelstone
