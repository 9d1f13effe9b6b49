/*
 * Tests of DatabaseMigrator, each run against its own in-memory DatabaseQueue. Migrations are
 * registered by identifier, applied by migrate, and recorded in the grdb_migrations table, which
 * appliedIdentifiers reads back. The tests check four things: a second migrate runs nothing again;
 * a failing migration undoes its own work and stops the ones after it, while earlier ones stay
 * recorded; foreign keys are off inside a migration, yet a dangling reference still fails it; and
 * identifiers no registered migration has are kept.
 */
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Platform::Sql;

namespace {

// Sorted, so the expected lists are in alphabetical order ("one", "three", "two") rather than the
// order of registration or of rows.
QStringList applied(DatabaseQueue& queue) {
    QStringList identifiers =
        queue.read([](Database& db) { return DatabaseMigrator::appliedIdentifiers(db); });
    identifiers.sort();
    return identifiers;
}

// The second table references the first, so "two" depends on "one"; tests register further
// migrations after these two.
DatabaseMigrator twoTables() {
    DatabaseMigrator migrator;
    migrator.registerMigration(QStringLiteral("one"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY)"));
    });
    migrator.registerMigration(QStringLiteral("two"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, aId INTEGER REFERENCES a(id))"));
    });
    return migrator;
}

} // namespace

TEST(DatabaseMigrator, AppliesEachMigrationOnceAndRecordsIt) {
    auto queue = DatabaseQueue::inMemory();
    int runs = 0;
    DatabaseMigrator migrator = twoTables();
    // The counter shows that the second migrate call below skips a migration already recorded.
    migrator.registerMigration(QStringLiteral("three"), [&](Database& db) {
        ++runs;
        db.execute(QStringLiteral("ALTER TABLE a ADD COLUMN name TEXT"));
    });
    migrator.migrate(*queue);
    migrator.migrate(*queue);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(applied(*queue), (QStringList{"one", "three", "two"}));
    // fetchValue gives an optional; value_or yields an empty string when the table is absent,
    // which then fails the comparison instead of throwing.
    const QString schema = queue
                               ->read([](Database& db) {
                                   return db.fetchValue<QString>(QStringLiteral(
                                       "SELECT sql FROM sqlite_master WHERE name = 'grdb_migrations'"));
                               })
                               .value_or(QString());
    EXPECT_EQ(schema, QStringLiteral("CREATE TABLE grdb_migrations (identifier TEXT NOT NULL PRIMARY KEY)"));
    EXPECT_TRUE(queue->read([&](Database& db) { return migrator.hasCompletedMigrations(db); }));
}

// "one" commits on its own, and "two" creates b, then fails on a missing table. The creation of b
// goes with it, and "three" never starts.
TEST(DatabaseMigrator, FailingMigrationLeavesNoTraceAndStopsTheRest) {
    auto queue = DatabaseQueue::inMemory();
    DatabaseMigrator migrator;
    migrator.registerMigration(QStringLiteral("one"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY)"));
        db.execute(QStringLiteral("INSERT INTO a DEFAULT VALUES"));
    });
    migrator.registerMigration(QStringLiteral("two"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE b (id INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    });
    bool thirdRan = false;
    migrator.registerMigration(QStringLiteral("three"), [&](Database&) { thirdRan = true; });
    EXPECT_THROW(migrator.migrate(*queue), DatabaseError);
    EXPECT_FALSE(thirdRan);
    EXPECT_EQ(applied(*queue), QStringList{"one"});
    EXPECT_TRUE(queue->read([](Database& db) { return db.tableExists(QStringLiteral("a")); }));
    EXPECT_FALSE(queue->read([](Database& db) { return db.tableExists(QStringLiteral("b")); }));
}

// When the very first migration fails, the bookkeeping table is undone along with it.
TEST(DatabaseMigrator, FirstMigrationFailingLeavesNoBookkeepingTable) {
    auto queue = DatabaseQueue::inMemory();
    DatabaseMigrator migrator;
    migrator.registerMigration(QStringLiteral("one"),
                               [](Database& db) { db.execute(QStringLiteral("BOGUS")); });
    EXPECT_THROW(migrator.migrate(*queue), DatabaseError);
    EXPECT_FALSE(queue->read([](Database& db) { return db.tableExists(DatabaseMigrator::tableName); }));
}

TEST(DatabaseMigrator, ForeignKeysAreOffDuringMigrationsButCheckedBeforeCommit) {
    auto queue = DatabaseQueue::inMemory();
    DatabaseMigrator migrator = twoTables();
    // Tables may be rebuilt in any order while the keys are off...
    migrator.registerMigration(QStringLiteral("rebuild"), [](Database& db) {
        // Keys are off inside the migration, so dropping and renaming a while b references it
        // raises no error.
        EXPECT_EQ(db.fetchValue<int64_t>(QStringLiteral("PRAGMA foreign_keys")), 0);
        db.execute(
            QStringLiteral("INSERT INTO a (id) VALUES (1); INSERT INTO b (aId) VALUES (1);"
                           "CREATE TABLE a_new (id INTEGER PRIMARY KEY); INSERT INTO a_new SELECT id FROM a;"
                           "DROP TABLE a; ALTER TABLE a_new RENAME TO a"));
    });
    // ...but a dangling reference fails the migration.
    migrator.registerMigration(QStringLiteral("dangling"), [](Database& db) {
        db.execute(QStringLiteral("INSERT INTO b (aId) VALUES (99)"));
    });
    // The failure comes from the foreign key check once "dangling" has run, with the extended code
    // SQLITE_CONSTRAINT_FOREIGNKEY.
    try {
        migrator.migrate(*queue);
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_FOREIGNKEY) << error.what();
    }
    // "dangling" is not recorded and its row is gone: b holds only the row from "rebuild", whose
    // aId 1 still matches the rebuilt a.
    EXPECT_EQ(applied(*queue), (QStringList{"one", "rebuild", "two"}));
    EXPECT_EQ(queue->read([](Database& db) {
        return db.fetchValue<int64_t>(QStringLiteral("SELECT count(*) FROM b"));
    }),
              1);
    // Keys are back on after migrate, even though it threw.
    EXPECT_EQ(queue->read(
                  [](Database& db) { return db.fetchValue<int64_t>(QStringLiteral("PRAGMA foreign_keys")); }),
              1);
}

// A recorded identifier with no registered migration is neither removed nor treated as an error. A
// row written between the two migrate calls (a's id 5) survives the applying of "three".
TEST(DatabaseMigrator, UnknownRecordedIdentifiersAreKept) {
    auto queue = DatabaseQueue::inMemory();
    twoTables().migrate(*queue);
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO grdb_migrations VALUES ('from-the-future')"));
        db.execute(QStringLiteral("INSERT INTO a (id) VALUES (5)"));
    });
    DatabaseMigrator migrator = twoTables();
    migrator.registerMigration(QStringLiteral("three"),
                               [](Database& db) { db.execute(QStringLiteral("CREATE TABLE c (x)")); });
    migrator.migrate(*queue);
    EXPECT_EQ(applied(*queue), (QStringList{"from-the-future", "one", "three", "two"}));
    EXPECT_EQ(
        queue->read([](Database& db) { return db.fetchValue<int64_t>(QStringLiteral("SELECT id FROM a")); }),
        5);
}
