#pragma once

#include "foundation/extensions/RegularExpression.h"
#include "platform/sql/Database.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/TokenManager.h"

#include <QHash>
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
//
// A path is tried only against the shots whose expression can match it: those whose
// literal prefix (see literalPrefix) the path starts with, and those without one. A
// file costs a lookup per distinct prefix length instead of a search per shot, so a
// document of many shots adds files as fast as one of a few.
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
    // Whether the candidate's expression matches the path.
    static bool matches(const Candidate& candidate, const QString& path);

    std::vector<Candidate> m_candidates;
    // Indexes into m_candidates, ascending: the candidates without a literal prefix,
    // tried for every path.
    std::vector<std::size_t> m_unprefixed;
    // The other candidates by their literal prefix, each list ascending.
    QHash<QString, std::vector<std::size_t>> m_byPrefix;
    // The lengths of the keys of m_byPrefix, ascending, each once.
    std::vector<qsizetype> m_prefixLengths;
};

} // namespace Keelstone
