#pragma once

#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/RowSnapshot.h"
#include "app/data/queries/ShotInfoRefresher.h"
#include "app/data/queries/ShownText.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotInfo.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// The shotlist overview: every shot with its capture-file count and size, its
// rated and tagged files and, per output pattern, its existing output files. Observed,
// the rows come as a snapshot that shares the rows a commit left alone with the one
// before.
struct ShotInfoQuery {
    using Value = RowSnapshot<Keelstone::ShotInfo>;
    static constexpr const char* queryName = "ShotInfo.Query";

    std::vector<ShotInfoComparator> sortOrder;

    static Value defaultValue() { return {}; }

    // The rows for the given output patterns. The file totals and each pattern's
    // count are aggregated per shot in subqueries of their own, so that a file with
    // fewer output rows than patterns counts once and no total is divided. A shot
    // without output files has no entry in outputCounts. Pattern names are quoted
    // column names. The shots' texts are read as `texts` asks, and a text column orders
    // by what is read of it. Throws the database's error.
    static std::vector<Keelstone::ShotInfo>
    fetch(Platform::Sql::ReadOnlyDatabase db, const std::vector<Keelstone::MatchingPattern>& outputPatterns,
          const std::vector<ShotInfoComparator>& sortOrder, Texts texts);
    // The same for the document's output patterns (in the order they were made), the
    // texts as the window shows them.
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;
    // The rows `fetch` reads, of the given shots only when `shots` is given. Shots
    // equal under the sort order come in the order of their ids. A shown text comes as
    // ShownText::shotColumns() reads it: the records made from the rows go through
    // ShownText::showTexts().
    static std::vector<Platform::Sql::Row>
    fetchRows(Platform::Sql::ReadOnlyDatabase db,
              const std::vector<Keelstone::MatchingPattern>& outputPatterns,
              const std::vector<ShotInfoComparator>& sortOrder,
              const std::optional<std::vector<std::int64_t>>& shots, Texts texts);

    // An observation keeps the rows up to date from the rows each commit changed.
    using Refresher = ShotInfoRefresher;

    friend bool operator==(const ShotInfoQuery&, const ShotInfoQuery&) = default;
};

} // namespace Tessery
