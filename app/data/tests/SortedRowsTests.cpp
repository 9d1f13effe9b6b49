/*
 * Checks that SortedRows, a sorted list of rows split into chunks and keyed by id, splices
 * committed changes to the same rows a full re-sort of the table gives. Each case fills a std::map
 * table, loads it sorted through reset, then for each commit updates the table, fetches the
 * touched ids sorted, and hands ids, rows and keys to splice. The snapshot it returns is compared
 * with sorted(table), and its edit is replayed by expectEditLeads. Chunks missing from the
 * previous snapshot are counted to bound how much each splice rebuilds.
 */
#include "app/data/queries/SortedRows.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

using namespace Tessery;
using Platform::Sql::DatabaseValue;

namespace {

// Equality covers every field, so expectEditLeads can tell a row whose values changed from one
// that only moved.
struct Row {
    std::int64_t id = 0;
    std::int64_t rank = 0;
    QString name;
    friend bool operator==(const Row&, const Row&) = default;
};

// The id a row is known by; the ids passed to splice are matched against it.
struct RowKey {
    std::int64_t operator()(const Row& row) const { return row.id; }
};

using Rows = SortedRows<Row, RowKey>;

// By rank, then by name backwards, then by id.
const std::vector<SortTerm> terms{{QStringLiteral("rank"), SortOrder::forward},
                                  {QStringLiteral("name"), SortOrder::reverse}};

// Rank then name, in the order of `terms`; the id is passed to sortsBefore on its own as the last
// tie-breaker.
SortKey keyOf(const Row& row) {
    return {DatabaseValue(row.rank), DatabaseValue(row.name)};
}

// The rows of a table sorted whole, as a full fetch gives them.
std::vector<Row> sorted(const std::map<std::int64_t, Row>& table) {
    // Ids are unique map keys, so the id tie-break leaves no two rows equal and the order is the
    // same on every call.
    std::vector<Row> rows;
    for (const auto& [id, row] : table) {
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const Row& left, const Row& right) {
        return sortsBefore(terms, keyOf(left), left.id, keyOf(right), right.id);
    });
    return rows;
}

std::vector<std::int64_t> idsOf(const std::vector<Row>& rows) {
    std::vector<std::int64_t> ids;
    for (const Row& row : rows) {
        ids.push_back(row.id);
    }
    return ids;
}

// Replays `edit` on `before` as a table model does, by ids, and checks it leads to
// `after`: the removed rows went, the moved and inserted ones are where it says, the
// rest kept their order, and every kept row whose values changed is named changed.
void expectEditLeads(const RowEdit& edit, const std::vector<Row>& before, const std::vector<Row>& after) {
    // Each list of the edit must be ascending; moved pairs are ordered by their new position.
    ASSERT_TRUE(std::is_sorted(edit.removed.begin(), edit.removed.end()));
    ASSERT_TRUE(std::is_sorted(edit.inserted.begin(), edit.inserted.end()));
    ASSERT_TRUE(std::is_sorted(edit.changed.begin(), edit.changed.end()));
    ASSERT_TRUE(std::is_sorted(edit.moved.begin(), edit.moved.end(), [](const auto& left, const auto& right) {
        return left.second < right.second;
    }));
    // Inserted positions stay empty; every other position gets its old index, from a move or from
    // the walk below.
    std::vector<std::optional<std::size_t>> from(after.size()); // each new row's old position
    // Old positions that do not keep their place: removed, or moved elsewhere.
    std::set<std::size_t> leaving(edit.removed.begin(), edit.removed.end());
    for (const auto& [old, position] : edit.moved) {
        ASSERT_LT(old, before.size());
        ASSERT_LT(position, after.size());
        from[position] = old;
        leaving.insert(old);
    }
    // New positions taken by an insert or a move; every other position is filled by the rows that
    // stay, in their old order.
    std::set<std::size_t> arriving(edit.inserted.begin(), edit.inserted.end());
    for (const auto& [old, position] : edit.moved) {
        arriving.insert(position);
    }
    // Each new position not arriving takes the next old position not leaving. For example, before
    // [a,b,c] with b removed: position 0 takes old 0, and position 1 skips old 1 and takes old 2.
    std::size_t old = 0;
    for (std::size_t position = 0; position < after.size(); ++position) {
        if (arriving.contains(position)) {
            continue;
        }
        while (old < before.size() && leaving.contains(old)) {
            ++old;
        }
        ASSERT_LT(old, before.size()) << "more rows stay than the list before held";
        from[position] = old++;
    }
    // Only leaving rows may be left over; any other would be a row the edit lost without naming
    // it.
    while (old < before.size() && leaving.contains(old)) {
        ++old;
    }
    EXPECT_EQ(old, before.size()) << "rows of the list before are unaccounted for";
    const std::set<std::size_t> changed(edit.changed.begin(), edit.changed.end());
    for (std::size_t position = 0; position < after.size(); ++position) {
        // inserted was checked ascending above, so binary_search may be used on it.
        if (std::binary_search(edit.inserted.begin(), edit.inserted.end(), position)) {
            EXPECT_TRUE(std::none_of(before.begin(), before.end(),
                                     [&](const Row& row) { return row.id == after[position].id; }))
                << "row " << after[position].id << " is inserted but was there";
            continue;
        }
        const Row& was = before[*from[position]];
        EXPECT_EQ(was.id, after[position].id) << "at " << position;
        // A moved or kept row whose values differ must appear in changed, which holds new
        // positions.
        if (!(was == after[position])) {
            EXPECT_TRUE(changed.contains(position)) << "row " << after[position].id << " changed unannounced";
        }
    }
}

// One commit: rows set (inserted or changed) and ids deleted.
struct Commit {
    // Set rows are applied before deletions, so an id in both ends up deleted.
    std::vector<Row> set;
    std::vector<std::int64_t> deleted;
};

// Row `id` of the first list: ranks a thousand apart, so that new rows fit between.
Row initialRow(std::int64_t id) {
    // Row 3 gets rank 3000 and name "r3".
    return {id, id * 1000, QStringLiteral("r%1").arg(id)};
}

// Keeps initialRow's name; only the rank moves the row.
Row withRank(std::int64_t id, std::int64_t rank) {
    Row row = initialRow(id);
    row.rank = rank;
    return row;
}

// Consecutive ids and ranks: newRows(10'000, 300, r) gives ids 10000 to 10299 with ranks r to r +
// 299.
std::vector<Row> newRows(std::int64_t firstID, int count, std::int64_t firstRank) {
    std::vector<Row> rows;
    for (int index = 0; index < count; ++index) {
        rows.push_back(withRank(firstID + index, firstRank + index));
    }
    return rows;
}

// Both ends included: idRange(1, 3) gives 1, 2, 3.
std::vector<std::int64_t> idRange(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

// Splices across chunk edges give, commit after commit, the rows of a full re-sort and
// the edit that leads there, make new chunks only where rows went, came or changed, and
// keep every chunk within its bounds. The first list of 2,048 rows lies in four chunks.
TEST(SortedRows, SplicesGiveTheRowsAndEditOfAFullSortAndRebuildOnlyTheirChunks) {
    constexpr std::int64_t chunk = std::int64_t(Rows::chunkRows);
    // Ranks stay unique, so adding "!" to the name changes these rows' values without moving them.
    std::vector<Row> changedNames{initialRow(5), initialRow(chunk + 40)};
    for (Row& row : changedNames) {
        row.name += QStringLiteral("!");
    }
    // Three new rows ranked 700500 to 700502, every 97th id from 7 deleted, and every 151st id
    // from 11 re-ranked as (4 * chunk - id) * 1000 + 1, which reverses their order against each
    // other and scatters them.
    std::vector<Row> mixed = newRows(20'000, 3, 700'500);
    std::vector<std::int64_t> mixedDeleted;
    for (std::int64_t id = 7; id <= 4 * chunk; id += 97) {
        mixedDeleted.push_back(id);
    }
    for (std::int64_t id = 11; id <= 4 * chunk; id += 151) {
        mixed.push_back(withRank(id, (4 * chunk - id) * 1000 + 1));
    }
    struct Case {
        const char* name;
        int initialRows;
        std::vector<Commit> commits;
        // The most chunks each commit's list may hold that the list before did not.
        std::size_t newChunksAtMost;
    };
    // Ranks are id * 1000, so a rank of chunk * 1000 + 1 falls just after row `chunk`, the last
    // row of the first chunk; the tied case has that row's rank and name and follows it only by
    // its id of 5000.
    const std::vector<Case> cases{
        {"a row inserted at the edge between two chunks",
         2048,
         {{{withRank(5000, chunk * 1000 + 1)}, {}}},
         1},
        {"a row inserted before the first and one after the last",
         2048,
         {{{withRank(5000, 0)}, {}}, {{withRank(5001, 3'000'000)}, {}}},
         1},
        {"rows tied with a chunk's last row by rank and name, after it by id",
         2048,
         {{{Row{5000, chunk * 1000, QStringLiteral("r%1").arg(chunk)}}, {}}},
         1},
        {"a whole chunk removed", 2048, {{{}, idRange(chunk + 1, 2 * chunk)}}, 0},
        {"a chunk left with a few rows joins its neighbour",
         2048,
         {{{}, idRange(chunk + 1, 2 * chunk - 4)}},
         1},
        {"the first and the last chunk removed",
         2048,
         {{{}, idRange(1, chunk)}, {{}, idRange(3 * chunk + 1, 4 * chunk)}},
         0},
        {"a row moved to a later chunk", 2048, {{{withRank(10, 3 * chunk * 1000 - 500)}, {}}}, 2},
        {"two rows swapped between the first and last chunk",
         2048,
         {{{withRank(100, 1900 * 1000 + 5), withRank(1900, 100 * 1000 + 5)}, {}}},
         2},
        {"values changed in place in two chunks", 2048, {{changedNames, {}}}, 2},
        {"a chunk grown past its limit is split",
         2048,
         {{newRows(10'000, 300, (chunk + 1) * 1000 + 1), {}},
          {newRows(10'300, 300, (chunk + 1) * 1000 + 301), {}},
          {newRows(10'600, 300, (chunk + 1) * 1000 + 601), {}}},
         3},
        {"rows deleted, moved and inserted all over", 2048, {{mixed, mixedDeleted}}, 4},
        {"rows touched that came back as they were", 2048, {{{initialRow(3), initialRow(chunk * 3)}, {}}}, 0},
        {"an empty list filled", 0, {{newRows(1, 700, 1000), {}}, {newRows(800, 10, 1500), {}}}, 2},
        {"a short list emptied", 3, {{{}, {1, 2, 3}}}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::map<std::int64_t, Row> table;
        // Rows 1 to initialRows, ranked in id order, so the first sorted list is in id order.
        for (std::int64_t id = 1; id <= test.initialRows; ++id) {
            table[id] = initialRow(id);
        }
        Rows rows(terms);
        {
            // reset takes rows and keys in matching order, both built from one sorted vector.
            std::vector<Row> first = sorted(table);
            std::vector<SortKey> keys;
            for (const Row& row : first) {
                keys.push_back(keyOf(row));
            }
            rows.reset(std::move(first), std::move(keys));
        }
        // Rounds up: 3 rows make one chunk and 0 rows make none.
        EXPECT_EQ(rows.snapshot().chunks().size(),
                  (std::size_t(test.initialRows) + Rows::chunkRows - 1) / Rows::chunkRows);
        for (std::size_t index = 0; index < test.commits.size(); ++index) {
            SCOPED_TRACE("commit " + std::to_string(index));
            const Commit& commit = test.commits[index];
            const RowSnapshot<Row> before = rows.snapshot();
            const std::vector<Row> expectedBefore = sorted(table);
            // Deleted ids plus every set id, sorted below; an id set and deleted in one commit
            // appears twice.
            std::vector<std::int64_t> ids = commit.deleted;
            for (const Row& row : commit.set) {
                table[row.id] = row;
                ids.push_back(row.id);
            }
            for (const std::int64_t id : commit.deleted) {
                table.erase(id);
            }
            std::sort(ids.begin(), ids.end());
            // The touched rows read again, in order, as a fetch of those ids gives them.
            std::map<std::int64_t, Row> touched;
            for (const std::int64_t id : ids) {
                // Deleted ids are gone from the table, so they reach splice only through `ids` and
                // have no fetched row.
                if (const auto found = table.find(id); found != table.end()) {
                    touched.insert(*found);
                }
            }
            std::vector<Row> fetched = sorted(touched);
            std::vector<SortKey> keys;
            for (const Row& row : fetched) {
                keys.push_back(keyOf(row));
            }
            const RowSnapshot<Row> after = rows.splice(ids, std::move(fetched), std::move(keys));

            const std::vector<Row> expected = sorted(table);
            EXPECT_EQ(idsOf(after.toVector()), idsOf(expected));
            EXPECT_EQ(after.toVector(), expected);
            EXPECT_TRUE(rows.isSet());
            // When the rows end as they were, for example touched rows written back unchanged, the
            // version must not move and there is no edit to check.
            if (expected == expectedBefore) {
                EXPECT_EQ(after.version(), before.version());
                continue;
            }
            ASSERT_NE(after.edit(), nullptr);
            // The edit names the version it applies to, which must be the snapshot taken before
            // this commit.
            EXPECT_EQ(after.edit()->from, before.version());
            expectEditLeads(*after.edit(), expectedBefore, expected);
            std::size_t newChunks = 0;
            // Chunks are compared by identity with the previous snapshot's chunks, so a chunk that
            // was kept is not counted as new.
            for (const auto& made : after.chunks()) {
                EXPECT_LE(made->size(), Rows::maximumChunkRows);
                const auto& old = before.chunks();
                newChunks += std::find(old.begin(), old.end(), made) == old.end() ? 1 : 0;
            }
            EXPECT_LE(newChunks, test.newChunksAtMost);
            // Indexing reaches every row through its chunk.
            for (std::size_t position = 0; position < expected.size(); position += 37) {
                EXPECT_EQ(after[position], expected[position]);
            }
            if (!expected.empty()) {
                EXPECT_EQ(after.back(), expected.back());
            }
        }
    }
}

} // namespace
