/*
 * Tests that a queue's backup copies its main database, to a file or to another queue, and
 * replaces what the destination held. Each source comes from makeSource, which writes three rows
 * to t and also fills a temporary table that a backup of main must leave behind.
 */
#include "platform/sql/DatabaseQueue.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform::Sql;

namespace {

std::unique_ptr<DatabaseQueue> makeSource() {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                  "INSERT INTO t (name) VALUES ('one'), ('two'), ('three');"
                                  "CREATE TEMPORARY TABLE scratch (x); INSERT INTO scratch VALUES (1)"));
    });
    return queue;
}

} // namespace

TEST(Backup, ToAFileCopiesTheMainDatabaseOnly) {
    auto source = makeSource();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("copy.shotlist"));
    source->backup(path);

    // Reads the copy with the sqlite3 shell, a separate process, so the check does not go through
    // this code's connections; a sqlite_master count of 1 means only t came over, not scratch.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT group_concat(name) FROM t; "
                                                                  "SELECT count(*) FROM sqlite_master")});
    ASSERT_TRUE(sqlite.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), QStringLiteral("one,two,three\n1\n"));

    // A second backup replaces the file's content.
    source->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM t WHERE name = 'two'")); });
    source->backup(path);
    DatabaseQueue copy(path);
    // After deleting 'two', a count of 2 rather than 3 shows the second backup overwrote the
    // first.
    EXPECT_EQ(copy.read([](Database& db) {
        return db.fetchValue<int64_t>(QStringLiteral("SELECT count(*) FROM t"));
    }),
              2);
}

TEST(Backup, ToAnInMemoryDatabase) {
    auto source = makeSource();
    auto destination = DatabaseQueue::inMemory();
    destination->write([](Database& db) { db.execute(QStringLiteral("CREATE TABLE old (x)")); });
    source->backup(*destination);
    EXPECT_EQ(destination->read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT group_concat(name) FROM t"));
    }),
              QStringLiteral("one,two,three"));
    // The destination's own table old is gone: the backup replaces its content rather than adding
    // to it.
    EXPECT_FALSE(destination->read([](Database& db) { return db.tableExists(QStringLiteral("old")); }));
}
