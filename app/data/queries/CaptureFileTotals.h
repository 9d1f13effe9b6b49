#pragma once

#include "app/data/queries/ColorTagCounts.h"
#include "app/data/queries/PerShotSums.h"
#include "app/data/queries/StarRatingCounts.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/RowChange.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Tessery {

// The sums the inspector shows of a set of capture files: how many, their size, their
// colour tags and star ratings. Sums of two disjoint sets add up.
struct CaptureFileTotals {
    std::int64_t count = 0;
    std::int64_t fileSize = 0;
    ColorTagCounts colorTags;
    StarRatingCounts starRatings;

    CaptureFileTotals& operator+=(const CaptureFileTotals& other);

    friend bool operator==(const CaptureFileTotals&, const CaptureFileTotals&) = default;
};

// The figures the inspector shows, from one reading of the per-shot totals: the
// totals of the files in its scope (a list of shots' files, or every file), how many
// of those have a shot, and how many files of the document have none.
struct CaptureFileFigures {
    CaptureFileTotals files;
    std::int64_t assignedCount = 0;
    std::int64_t unassignedCount = 0;

    friend bool operator==(const CaptureFileFigures&, const CaptureFileFigures&) = default;
};

// Keeps the totals of every shot's files (and of the unassigned files) between
// commits, so that a count over a large shoot follows a new capture by reading the
// files of the shots the commit touched, not every file again. Which shots are kept
// is the query's: every file, the unassigned files only, or the files of a list of
// shots with the unassigned files beside them. Used on the database queue only.
class CaptureFileTotalsRefresher {
public:
    using ShotID = std::optional<std::int64_t>;
    using Sums = PerShotSums<CaptureFileTotals>;

    enum class Scope { allFiles, unassignedFiles, listedShotsAndUnassigned };

    // `shots` is read with `listedShotsAndUnassigned` only; an absent id in it matches
    // nothing.
    CaptureFileTotalsRefresher(Scope scope, std::vector<ShotID> shots = {});

    // The rows whose changes tell which shots' files changed.
    static std::vector<Platform::Sql::FollowedRows> followedRows();

    // Reads the totals of every shot in scope.
    const Sums& fetch(Platform::Sql::ReadOnlyDatabase db);
    // The totals after `changes`, or null when so many shots changed that a full fetch
    // is as quick (or there was none yet).
    const Sums* refresh(Platform::Sql::ReadOnlyDatabase db,
                        const std::vector<Platform::Sql::RowChange>& changes);

private:
    bool inScope(const ShotID& shot) const;
    // Reads the totals of the shots in scope, only of `shots` when given; a shot
    // without files has no entry.
    std::map<ShotID, CaptureFileTotals> fetchShots(Platform::Sql::ReadOnlyDatabase db,
                                                   const std::optional<std::vector<ShotID>>& shots) const;

    Scope m_scope;
    std::vector<ShotID> m_shots;
    Sums m_totals;
};

// The refresher of an observed query over capture-file totals: the query names its
// scope and takes its value from the per-shot totals.
template <typename Query>
class CaptureFileTotalsQueryRefresher {
public:
    using Value = typename Query::Value;

    explicit CaptureFileTotalsQueryRefresher(const Query& query)
        : m_query(query)
        , m_totals(query.totalsScope(), query.totalsShots()) {}

    static std::vector<Platform::Sql::FollowedRows> followedRows() {
        return CaptureFileTotalsRefresher::followedRows();
    }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) { return m_query.fromTotals(m_totals.fetch(db)); }
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes) {
        const CaptureFileTotalsRefresher::Sums* totals = m_totals.refresh(db, changes);
        if (!totals) {
            return std::nullopt;
        }
        return m_query.fromTotals(*totals);
    }

private:
    Query m_query;
    CaptureFileTotalsRefresher m_totals;
};

} // namespace Tessery
