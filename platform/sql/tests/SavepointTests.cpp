#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Savepoint.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Platform::Sql;

namespace {

std::unique_ptr<DatabaseQueue> makeQueue() {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE item (name TEXT UNIQUE);"
                                  "CREATE TABLE strict (name TEXT UNIQUE ON CONFLICT ROLLBACK)"));
    });
    return queue;
}

QStringList names(DatabaseQueue& queue, const QString& table) {
    return queue.read([&](Database& db) {
        QStringList result;
        for (const Row& row :
             db.fetchAll(QStringLiteral("SELECT name FROM ") + table + QStringLiteral(" ORDER BY rowid"))) {
            result << row.get<QString>(0);
        }
        return result;
    });
}

// Writes `name` in a savepoint of its own, as each event of a batch is written.
void writeStep(Database& db, const QString& table, const QString& name) {
    Savepoint savepoint(db, QStringLiteral("step"));
    db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (name) VALUES (?)"), {name});
    if (name.startsWith(QLatin1Char('!'))) {
        throw std::runtime_error("the step fails after its write");
    }
    savepoint.release();
}

} // namespace

TEST(Savepoint, AFailedStepUndoesOnlyItsOwnWritesAndTheTransactionGoesOn) {
    auto queue = makeQueue();
    queue->write([](Database& db) {
        for (const char* name : {"a", "!b", "a", "c", "!d", "e"}) {
            try {
                writeStep(db, QStringLiteral("item"), QString::fromUtf8(name));
            } catch (const std::exception&) {
                // The step is undone; the next one runs in the same transaction.
            }
        }
    });
    // "!b" and "!d" were written and undone; the second "a" broke the unique name.
    EXPECT_EQ(names(*queue, QStringLiteral("item")), (QStringList{"a", "c", "e"}));
}

TEST(Savepoint, AConflictThatEndsTheTransactionFailsTheWriteWithoutASecondError) {
    auto queue = makeQueue();
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO strict (name) VALUES ('a')")); });
    // The table's own rule rolls the whole transaction back: the savepoint is gone with it,
    // and leaving it must neither throw again nor hide the conflict.
    EXPECT_THROW(queue->write([](Database& db) {
        writeStep(db, QStringLiteral("strict"), QStringLiteral("b"));
        writeStep(db, QStringLiteral("strict"), QStringLiteral("a"));
    }),
                 DatabaseError);
    EXPECT_EQ(names(*queue, QStringLiteral("strict")), (QStringList{"a"}));
    queue->write([](Database& db) { writeStep(db, QStringLiteral("strict"), QStringLiteral("c")); });
    EXPECT_EQ(names(*queue, QStringLiteral("strict")), (QStringList{"a", "c"}));
}
