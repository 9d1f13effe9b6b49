#include "session_core/indexing/ShotMatcher.h"

#include "session_core/database/MatchingPattern.h"
#include "session_core/indexing/CaptureAssignment.h"

namespace Keelstone {

ShotMatcher::ShotMatcher(Platform::Sql::Database& db, Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName) {
    const MatchingPattern capturePattern = MatchingPattern::capturePattern(db);
    const Quillmark::PatternItems items = tokenManager.decode(capturePattern.pattern);
    for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
        Candidate candidate{shot.id, std::nullopt, std::nullopt};
        try {
            candidate.expression.emplace(
                matchingExpression(shot, capturePattern, items, tokenManager, documentName));
        } catch (const TessExtensions::RegularExpressionError&) {
        }
        m_candidates.push_back(std::move(candidate));
    }
}

std::optional<std::int64_t> ShotMatcher::shotIDFor(const QString& path) const {
    for (const Candidate& candidate : m_candidates) {
        if (!candidate.expression) {
            continue;
        }
        try {
            if (!candidate.searcher) {
                candidate.searcher.emplace(*candidate.expression);
            }
            if (candidate.searcher->hasMatch(path)) {
                return candidate.shotID;
            }
        } catch (const TessExtensions::RegularExpressionError&) {
        }
    }
    return std::nullopt;
}

} // namespace Keelstone
