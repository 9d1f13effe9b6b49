#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/ValueObservation.h"
#include "platform/testing/TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace Platform::Sql;

namespace {

// Where an observation's fetch runs: on a read connection, or on the writer's (a
// queue without readers; at once, as start() returns, or as a task of the queue).
enum class Connection { reader, writerAtOnce, writerQueued };

struct Refusal {
    const char* name;
    QString sql;
    Connection connection;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// A document of one shot, "a", with a reader when asked for.
struct ShotFile {
    QTemporaryDir folder;
    std::unique_ptr<DatabaseQueue> queue;

    explicit ShotFile(bool readers) {
        Configuration configuration;
        configuration.readerCount = readers ? 1 : 0;
        queue = std::make_unique<DatabaseQueue>(folder.filePath(QStringLiteral("shots.db")), configuration);
        queue->write([](Database& db) {
            db.execute(QStringLiteral("CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT);"
                                      "INSERT INTO shot (name) VALUES ('a')"));
        });
    }

    // Whether the reader (or, without one, the writer outside a read) refuses writes.
    bool queryOnly() {
        return queue->readSnapshot([](Database& db) {
            return db.fetchValue<bool>(QStringLiteral("PRAGMA query_only")).value_or(false);
        });
    }

    QString name() {
        return queue->read([](Database& db) {
            return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shot")).value_or(QString());
        });
    }
};

class ReadOnlyFetch : public ::testing::TestWithParam<Refusal> {};

} // namespace

// The statement a fetch hands its ReadOnlyDatabase is refused before it runs (a pragma,
// which SQLite carries out as it prepares, included), wherever the fetch runs: the
// observation gets the error, the file keeps its row, and a reader still refuses writes
// afterwards.
TEST_P(ReadOnlyFetch, RefusesAStatementThatWrites) {
    const Refusal& refusal = GetParam();
    ShotFile file(refusal.connection == Connection::reader);
    std::optional<int> refusedWith;
    std::exception_ptr delivered;
    ValueObservation<int> observation([&](ReadOnlyDatabase db) {
        const auto tryStatement = [&](const QString& sql) -> std::optional<int> {
            try {
                fetchAll(db, sql);
            } catch (const DatabaseError& error) {
                return error.resultCode();
            }
            return std::nullopt;
        };
        refusedWith = tryStatement(refusal.sql);
        fetchAll(db, refusal.sql);
        return 0;
    });
    const auto scheduling = refusal.connection == Connection::writerAtOnce
                                ? ValueObservation<int>::Scheduling::immediate
                                : ValueObservation<int>::Scheduling::async;
    auto cancellable = observation.start(
        *file.queue, [](const int&) {}, [&](std::exception_ptr error) { delivered = error; }, scheduling);
    ASSERT_TRUE(Testing::waitUntil([&] { return delivered != nullptr; }));
    EXPECT_THROW(std::rethrow_exception(delivered), DatabaseError);
    ASSERT_TRUE(refusedWith.has_value());
    EXPECT_TRUE(*refusedWith == SQLITE_AUTH || *refusedWith == SQLITE_READONLY) << *refusedWith;
    EXPECT_EQ(file.name(), QStringLiteral("a"));
    if (refusal.connection == Connection::reader) {
        EXPECT_TRUE(file.queryOnly());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ReadOnlyFetch,
    ::testing::Values(
        Refusal{"updateOnReader", QStringLiteral("UPDATE shot SET name = 'renamed' RETURNING id"),
                Connection::reader},
        Refusal{"updateOnWriterAtOnce", QStringLiteral("UPDATE shot SET name = 'renamed' RETURNING id"),
                Connection::writerAtOnce},
        Refusal{"updateOnWriterQueued", QStringLiteral("UPDATE shot SET name = 'renamed' RETURNING id"),
                Connection::writerQueued},
        Refusal{"queryOnlyLiftedOnReader", QStringLiteral("PRAGMA query_only = 0"), Connection::reader},
        Refusal{"queryOnlyLiftedOnWriterAtOnce", QStringLiteral("PRAGMA query_only = 0"),
                Connection::writerAtOnce},
        Refusal{"queryOnlyLiftedOnWriterQueued", QStringLiteral("PRAGMA query_only = 0"),
                Connection::writerQueued},
        Refusal{"deleteInAWithOnReader", QStringLiteral("WITH gone AS (SELECT 1) DELETE FROM shot"),
                Connection::reader},
        Refusal{"tempTableOnReader", QStringLiteral("CREATE TEMP TABLE kept (x)"), Connection::reader},
        Refusal{"commitOnReader", QStringLiteral("COMMIT"), Connection::reader},
        Refusal{"attachOnWriterAtOnce", QStringLiteral("ATTACH ':memory:' AS other"),
                Connection::writerAtOnce}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// What a read face prepares reads as it did: selects, views, functions and recursive
// common tables.
TEST(ReadOnlyDatabase, ReadsAsTheWriterReads) {
    ShotFile file(false);
    const auto counted = file.queue->writeWithoutTransaction([](Database& db) {
        db.execute(QStringLiteral("CREATE TEMP VIEW named AS SELECT upper(name) AS name FROM shot"));
        return fetchValue<std::int64_t>(
            ReadOnlyDatabase(db),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                           "SELECT count(*) FROM n, named WHERE named.name = 'A'"));
    });
    EXPECT_EQ(counted, 3);
}
