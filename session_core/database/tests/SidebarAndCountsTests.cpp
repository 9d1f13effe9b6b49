/*
 * Checks how sidebar group states are read and saved by path, and how ShotlistCounts tallies shots
 * by status. saveState looks up the row for a path and updates it, inserting a row only when none
 * exists; fetch returns an expanded default without writing anything when no row matches. Raw SQL
 * adds rows wherever a test needs a mode, an id or a duplicate path that saveState would not
 * produce.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotlistCounts.h"
#include "session_core/database/SidebarGroupState.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

TEST(SidebarGroupState, SaveInsertsThenUpdatesOneRow) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        // The first save for a path inserts a row with mode none; the second updates that same
        // row, keeping its id.
        SidebarGroupState::saveState(false, QStringLiteral("Set A"), db);
        auto rows = fetchAll<SidebarGroupState>(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].groupPath, QStringLiteral("Set A"));
        EXPECT_FALSE(rows[0].state);
        EXPECT_EQ(rows[0].mode, NestingMode::none);
        const auto id = rows[0].id;
        ASSERT_TRUE(id.has_value());

        SidebarGroupState::saveState(true, QStringLiteral("Set A"), db);
        rows = fetchAll<SidebarGroupState>(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, id);
        EXPECT_TRUE(rows[0].state);

        // A different path, even a nested one, gets a row of its own.
        SidebarGroupState::saveState(false, QStringLiteral("Set A/Sub"), db);
        EXPECT_EQ(fetchAll<SidebarGroupState>(db).size(), 2u);
    });
}

TEST(SidebarGroupState, FetchWithoutRowIsExpandedAndStoresNothing) {
    auto queue = preparedDocument();
    const auto state =
        queue->read([](Database& db) { return SidebarGroupState::fetch(QStringLiteral("Nowhere"), db); });
    // The default is state true, meaning expanded, with mode none and no id.
    EXPECT_EQ(state, SidebarGroupState(QStringLiteral("Nowhere"), true, NestingMode::none));
    EXPECT_FALSE(state.id.has_value());
    EXPECT_EQ(queue->read([](Database& db) { return fetchAll<SidebarGroupState>(db).size(); }), 0u);
}

TEST(SidebarGroupState, RowOfAnotherModeIsFoundUpdatedAndKeepsItsMode) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('Done', 0, 2)"));
        // Mode 2 decodes as NestingMode::status; lookup goes by path alone, and saving leaves the
        // row's mode as it was.
        EXPECT_EQ(SidebarGroupState::fetch(QStringLiteral("Done"), db).mode, NestingMode::status);
        SidebarGroupState::saveState(true, QStringLiteral("Done"), db);
        const auto rows = fetchAll<SidebarGroupState>(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].state);
        EXPECT_EQ(rows[0].mode, NestingMode::status);
    });
}

TEST(SidebarGroupState, LowestIdOfASharedPathIsUpdated) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO sidebarGroupState (id, groupPath, state, mode) VALUES "
                                  "(9, 'Dup', 1, 0), (4, 'Dup', 1, 1)"));
        // Both rows share the path; only id 4, the lower one, changes, although id 9 was inserted
        // first.
        SidebarGroupState::saveState(false, QStringLiteral("Dup"), db);
        EXPECT_EQ(
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT state FROM sidebarGroupState WHERE id = 4")),
            0);
        EXPECT_EQ(
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT state FROM sidebarGroupState WHERE id = 9")),
            1);
    });
}

TEST(SidebarGroupState, UnknownModeFailsToRead) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('Odd', 1, 7)"));
        // Mode 7 has no NestingMode, so reading throws; saveState throws before it writes, leaving
        // state at 1.
        EXPECT_THROW(SidebarGroupState::fetch(QStringLiteral("Odd"), db), RowDecodingError);
        EXPECT_THROW(SidebarGroupState::saveState(false, QStringLiteral("Odd"), db), RowDecodingError);
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT state FROM sidebarGroupState")), 1);
    });
}

TEST(ShotlistCountsRecord, EmptyDocumentReadsZeros) {
    auto queue = preparedDocument();
    EXPECT_EQ(queue->read([](Database& db) { return ShotlistCounts::find(db); }), ShotlistCounts());
    EXPECT_EQ(ShotlistCounts(), ShotlistCounts(0, 0, 0, 0, 0, 0));
}

TEST(ShotlistCountsRecord, CountsEveryStatus) {
    auto queue = preparedDocument();
    const auto counts = queue->write([](Database& db) {
        int number = 0;
        // Statuses 0, 1, 2, 4, 4 and 1028 give counts 5, 1, 1, 1, 2, 1: the first value matches
        // the five shots without the dropped bit, followed by one each of 0, 1 and 2, two of 4,
        // and one dropped.
        for (const std::int64_t status : {0, 1, 2, 4, 4, 1028}) {
            Shot shot(std::nullopt, QStringLiteral("Shot %1").arg(++number));
            shot.status = ShotStatus(status);
            insert(db, shot);
        }
        return ShotlistCounts::find(db);
    });
    EXPECT_EQ(counts, ShotlistCounts(5, 1, 1, 1, 2, 1));
    // combinedShot is 4, the shots at 1, 2 and 4 added together (1 + 1 + 2).
    EXPECT_EQ(counts.combinedShot(), 4);
    // The exact values 0, 1, 2, 4 and 1024 return their own tallies; any other value, including
    // 1028, 1025 and 3, returns 5, the first count.
    const std::vector<std::pair<std::int64_t, std::int64_t>> byStatus{
        {0, 1}, {1, 1}, {2, 1}, {4, 2}, {1024, 1}, {1028, 5}, {1025, 5}, {3, 5},
    };
    for (const auto& [status, expected] : byStatus) {
        EXPECT_EQ(counts.count(ShotStatus(status)), expected) << status;
    }
}
