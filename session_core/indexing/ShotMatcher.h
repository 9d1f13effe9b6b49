#pragma once

#include "foundation/extensions/RegularExpression.h"
#include "platform/sql/Database.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Keelstone {

// The shots in name order, each with its capture expression compiled once: finds the
// shot a new file belongs to as matches() tried shot by shot would, without rendering
// every shot's pattern again for every file. Valid while the shots, their names,
// nicknames and set lists and the capture pattern stay as read (ShotMatcherCache
// tells when they change); it keeps no other column of a shot.
class ShotMatcher {
public:
    // Reads the shots and the capture pattern. Throws the database's error.
    ShotMatcher(Platform::Sql::Database& db, Quillmark::TokenManager& tokenManager,
                const std::optional<QString>& documentName);

    // The id of the first shot, in name order, whose expression matches the path
    // relative to the capture folder. For one thread at a time.
    std::optional<std::int64_t> shotIDFor(const QString& path) const;

private:
    struct Candidate {
        std::optional<std::int64_t> shotID;
        // Absent when the expression does not compile: it matches nothing.
        std::optional<TessExtensions::RegularExpression> expression;
        // Made at the first search and kept for the next files.
        mutable std::optional<TessExtensions::RegularExpressionSearcher> searcher;
    };
    std::vector<Candidate> m_candidates;
};

} // namespace Keelstone
