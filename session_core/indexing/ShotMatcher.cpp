/*
 * Finds the shot a path belongs to by indexing the shots' capture expressions once. The
 * constructor renders each shot's expression in name order. It files the shot's candidate index
 * under the expression's literal prefix, or among the unprefixed ones. shotIDFor gathers the
 * unprefixed candidates and those whose prefix the path starts with, restores name order when
 * lists were merged, and tries them in turn. A candidate's searcher is built at its first use.
 */
#include "session_core/indexing/ShotMatcher.h"

#include "session_core/database/MatchingPattern.h"
#include "session_core/indexing/CaptureAssignment.h"

#include <algorithm>

namespace Keelstone {

ShotMatcher::ShotMatcher(Platform::Sql::Database& db, Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName) {
    const MatchingPattern capturePattern = MatchingPattern::capturePattern(db);
    // Decoded once here and reused for every shot's rendering, instead of once per shot.
    const Quillmark::PatternItems items = tokenManager.decode(capturePattern.pattern);
    for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
        Candidate candidate{shot.id, std::nullopt, std::nullopt};
        const QString expression =
            matchingExpression(shot, capturePattern, items, tokenManager, documentName);
        try {
            // A candidate whose expression fails to compile is still stored, so that indexes keep
            // the shots' name order, but it joins neither list and is never tried.
            candidate.expression.emplace(expression);
        } catch (const TessExtensions::RegularExpressionError&) {
            // Matches nothing: no path is tried against it.
            m_candidates.push_back(std::move(candidate));
            continue;
        }
        // The index is the position the candidate is about to take; since shots come in name
        // order, every list built from these indexes ascends.
        const std::size_t index = m_candidates.size();
        m_candidates.push_back(std::move(candidate));
        const QString prefix = literalPrefix(expression);
        if (prefix.isEmpty()) {
            m_unprefixed.push_back(index);
        } else {
            m_byPrefix[prefix].push_back(index);
        }
    }
    // Distinct key lengths, ascending: keys "A/", "B/" and "Shot1/" give lengths 2, 2 and 6, kept
    // as [2, 6], so a path costs two hash lookups.
    for (auto found = m_byPrefix.cbegin(); found != m_byPrefix.cend(); ++found) {
        m_prefixLengths.push_back(found.key().size());
    }
    std::sort(m_prefixLengths.begin(), m_prefixLengths.end());
    m_prefixLengths.erase(std::unique(m_prefixLengths.begin(), m_prefixLengths.end()), m_prefixLengths.end());
}

bool ShotMatcher::matches(const Candidate& candidate, const QString& path) {
    try {
        if (!candidate.searcher) {
            // Built lazily through the mutable member, so that a const lookup can keep it for the
            // next files.
            candidate.searcher.emplace(*candidate.expression);
        }
        return candidate.searcher->hasMatch(path);
    } catch (const TessExtensions::RegularExpressionError&) {
        return false;
    }
}

std::optional<std::int64_t> ShotMatcher::shotIDFor(const QString& path) const {
    // Starts from the unprefixed candidates, already ascending.
    std::vector<std::size_t> tried = m_unprefixed;
    bool merged = false;
    for (const qsizetype length : m_prefixLengths) {
        // Lengths ascend, so once one exceeds the path, no later prefix can fit.
        if (length > path.size()) {
            break;
        }
        // The path's own characters, not copied, as the key looked up.
        const auto found = m_byPrefix.constFind(QString::fromRawData(path.constData(), length));
        if (found != m_byPrefix.cend()) {
            // Set only when a second non-empty list joins. Unprefixed [3] plus a prefix list [1,
            // 5] gives [3, 1, 5], sorted to [1, 3, 5], so shot 1 wins; a single list skips the
            // sort.
            merged = merged || !tried.empty();
            tried.insert(tried.end(), found->begin(), found->end());
        }
    }
    // The first in name order wins, whichever list it came from.
    if (merged) {
        std::sort(tried.begin(), tried.end());
    }
    for (const std::size_t index : tried) {
        // The first match in name order is returned; later candidates are not searched.
        if (matches(m_candidates[index], path)) {
            return m_candidates[index].shotID;
        }
    }
    return std::nullopt;
}

} // namespace Keelstone
