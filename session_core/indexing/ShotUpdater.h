#pragma once

#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/indexing/Progress.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// Reassigns a whole document's capture files to its shots: an optional reset, then
// per shot, in claiming order, the assignment of its files, the regeneration of its
// expected output files and its status. Made for one run inside the caller's write.
class ShotUpdater {
public:
    // Fetches the shots in claiming order (ShotRequest::orderByName) and the capture
    // pattern, storing the default one when the document has none. Throws the
    // database's errors.
    ShotUpdater(Platform::Sql::Database& db, const Quillmark::TokenManager& tokenManager,
                std::optional<QString> documentName);

    const std::shared_ptr<Progress>& progress() const { return m_progress; }
    const std::vector<Shot>& shotlist() const { return m_shotlist; }
    const MatchingPattern& capturePattern() const { return m_capturePattern; }
    const std::optional<QString>& documentName() const { return m_documentName; }

    // Points `progress` at this run's progress and updates every shot; with `reset`,
    // every file is unassigned first and matched afresh, otherwise files keep their
    // shot. The regenerated output lists keep the outputs found (`found` when the
    // caller gathered them before replacing the files, else those stored now). Throws
    // the first error; the caller's transaction then rolls back.
    void updateShotlist(Platform::Sql::Database& db, std::shared_ptr<Progress>& progress, bool reset,
                        std::optional<FoundOutputs> found = std::nullopt) const;

private:
    std::shared_ptr<Progress> m_progress;
    std::vector<Shot> m_shotlist;
    MatchingPattern m_capturePattern;
    const Quillmark::TokenManager* m_tokenManager;
    std::optional<QString> m_documentName;
};

} // namespace Keelstone
