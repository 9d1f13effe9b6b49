/*
 * Tests the sidebar state manager against a real document database in a temporary folder. The
 * tests cover states surviving a reopen, values set before the stored rows arrive winning, saves
 * applying in call order, and duplicate rows (the later decides on load, a save updates the
 * first). A queue whose database lacks the prepared tables must leave every group expanded and log
 * both failures.
 */
#include "app/data/sidebar/DBSidebarManager.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/database/SessionRepository.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Sql::Database;
using Platform::Sql::DatabaseQueue;

namespace {

class SidebarStore : public ::testing::Test {
protected:
    // Preparing the repository gives the file its tables, so a later open of the same path sees
    // what earlier queues wrote.
    std::unique_ptr<DatabaseQueue> open() {
        auto queue = std::make_unique<DatabaseQueue>(folder.filePath(QStringLiteral("doc.shotlist")),
                                                     Keelstone::SessionRepository::configuration());
        Keelstone::SessionRepository(*queue).prepare();
        return queue;
    }

    // Rows of the path as (state, mode), after every pending save.
    std::vector<std::pair<bool, std::int64_t>> rows(DatabaseQueue& queue, const QString& path) {
        // Ordering by id lists a path's first row first, the row that saves update.
        return queue.read([&](Database& db) {
            std::vector<std::pair<bool, std::int64_t>> result;
            for (const auto& row :
                 db.fetchAll(QStringLiteral(
                                 "SELECT state, mode FROM sidebarGroupState WHERE groupPath = ? ORDER BY id"),
                             {path})) {
                result.emplace_back(row.get<bool>(0), row.get<std::int64_t>(1));
            }
            return result;
        });
    }

    QTemporaryDir folder;
};

TEST_F(SidebarStore, ACollapsedGroupStaysCollapsedAfterReopening) {
    {
        auto queue = open();
        DBSidebarManager manager(*queue);
        // With nothing stored, an unknown path reads as expanded.
        EXPECT_TRUE(manager.value(QStringLiteral("Portraits")));
        manager.binding(QStringLiteral("Portraits")).set(false);
        EXPECT_FALSE(manager.value(QStringLiteral("Portraits")));
        // The save added one row for the path, with state false and mode 0.
        EXPECT_EQ(rows(*queue, QStringLiteral("Portraits")),
                  (std::vector<std::pair<bool, std::int64_t>>{{false, 0}}));
    }
    auto queue = open();
    DBSidebarManager reopened(*queue);
    // The stored states arrive asynchronously, so the test waits before reading them.
    ASSERT_TRUE(::Testing::waitUntil([&] { return reopened.isLoaded(); }));
    EXPECT_FALSE(reopened.value(QStringLiteral("Portraits")));
    // A path never stored still defaults to expanded.
    EXPECT_TRUE(reopened.value(QStringLiteral("Landscapes")));
    reopened.setValue(QStringLiteral("Portraits"), true);
    EXPECT_EQ(rows(*queue, QStringLiteral("Portraits")),
              (std::vector<std::pair<bool, std::int64_t>>{{true, 0}}));
}

// The stored states are read off the main thread: a group the user opens or closes
// before they come stays as the user left it, and the other stored groups take their
// stored state.
TEST_F(SidebarStore, AGroupSetBeforeTheStoredStatesComeKeepsWhatItWasSetTo) {
    auto queue = open();
    // Both rows are committed before the manager starts its read, so the read finds them.
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES "
                                  "('Portraits', 0, 0), ('Landscapes', 0, 0)"));
    });
    // What was read is handed over on the main thread, so the user's click comes first.
    DBSidebarManager manager(*queue);
    manager.setValue(QStringLiteral("Portraits"), true);
    // The read's result is delivered on the main thread, which has not yet processed its events.
    EXPECT_FALSE(manager.isLoaded());
    ASSERT_TRUE(::Testing::waitUntil([&] { return manager.isLoaded(); }));
    EXPECT_TRUE(manager.value(QStringLiteral("Portraits")));
    // Landscapes was not set by the user, so its stored state applies.
    EXPECT_FALSE(manager.value(QStringLiteral("Landscapes")));
    EXPECT_EQ(rows(*queue, QStringLiteral("Portraits")),
              (std::vector<std::pair<bool, std::int64_t>>{{true, 0}}));
}

TEST_F(SidebarStore, SavesApplyInTheOrderTheyWereMade) {
    auto queue = open();
    DBSidebarManager manager(*queue);
    // Fifty alternating saves of one path; the path must still have a single row, holding the last
    // value.
    for (int toggle = 0; toggle < 50; ++toggle) {
        manager.setValue(QStringLiteral("Looks"), toggle % 2 == 0);
    }
    // update reads the current in-memory value, so it builds on the last setValue.
    manager.update(QStringLiteral("Looks"), [](bool& expanded) { expanded = !expanded; });
    // 49 is odd: false, toggled to true.
    EXPECT_EQ(rows(*queue, QStringLiteral("Looks")), (std::vector<std::pair<bool, std::int64_t>>{{true, 0}}));
}

TEST_F(SidebarStore, LaterRowOfAPathDecidesAtOpeningAndSavesUpdateTheFirst) {
    auto queue = open();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES "
                                  "('Set A', 1, 1), ('Set A', 0, 2)"));
    });
    DBSidebarManager manager(*queue);
    ASSERT_TRUE(::Testing::waitUntil([&] { return manager.isLoaded(); }));
    // The later row, with state 0, decided the loaded value.
    EXPECT_FALSE(manager.value(QStringLiteral("Set A")));
    manager.setValue(QStringLiteral("Set A"), false);
    // The save rewrote the state of the first row only, leaving its mode and the later row as they
    // were.
    EXPECT_EQ(rows(*queue, QStringLiteral("Set A")),
              (std::vector<std::pair<bool, std::int64_t>>{{false, 1}, {false, 2}}));
}

TEST_F(SidebarStore, AnUnreadableStoreOpensExpandedAndFailedSavesAreLogged) {
    // An in-memory database without the prepared tables, so both the read and the save fail.
    const auto bare = DatabaseQueue::inMemory();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    DBSidebarManager manager(*bare);
    ASSERT_TRUE(::Testing::waitUntil([&] { return manager.isLoaded(); }));
    // A failed read leaves no states, so every group opens expanded.
    EXPECT_TRUE(manager.states().empty());
    manager.setValue(QStringLiteral("Looks"), false);
    // The in-memory value changes even though its save fails.
    EXPECT_FALSE(manager.value(QStringLiteral("Looks")));
    ASSERT_TRUE(::Testing::waitUntil([&] {
        return log.messages().filter(QStringLiteral("Failed to save sidebar state for path")).size() == 1;
    }));
    EXPECT_EQ(log.messages().filter(QStringLiteral("Failed to load sidebar states from database: ")).size(),
              1);
}

} // namespace
