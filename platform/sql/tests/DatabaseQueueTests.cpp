/*
 * Tests of DatabaseQueue. write runs a body in a transaction and returns its value, or rolls back
 * and rethrows. read runs a body on a connection that refuses writes. asyncWrite and asyncRead
 * hand a DatabaseResult back on the main thread. Further tests cover foreign keys, what a
 * DatabaseError carries, reentrancy, opening files, triggers stored in a file, the prepareDatabase
 * hook, the localized collation, SQL functions, argument binding and the words for a full or
 * failing disk. makeQueue gives most tests a parent and child table; count reads a row count back
 * through read.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Platform::Sql;

namespace {

// parent.name's UNIQUE uses ON CONFLICT ROLLBACK, which the rollback-conflict test relies on;
// child rows are deleted with their parent.
std::unique_ptr<DatabaseQueue> makeQueue() {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT UNIQUE ON CONFLICT ROLLBACK);"
            "CREATE TABLE child (id INTEGER PRIMARY KEY, "
            "parentId INTEGER REFERENCES parent(id) ON DELETE CASCADE)"));
    });
    return queue;
}

// -1 when fetchValue gives no value, so a missing count can't pass for 0. The table name is pasted
// into the SQL, so callers pass only fixed names.
int64_t count(DatabaseQueue& queue, const QString& table) {
    return queue.read([&](Database& db) {
        return db.fetchValue<int64_t>(QStringLiteral("SELECT count(*) FROM ") + table).value_or(-1);
    });
}

} // namespace

TEST(DatabaseQueue, WriteCommitsAndReturnsTheResult) {
    auto queue = makeQueue();
    // The table starts empty, so the first insert gets rowid 1, and write hands back the body's
    // value.
    const int64_t id = queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO parent (name) VALUES (?)"), {QStringLiteral("a")});
        return db.lastInsertedRowID();
    });
    EXPECT_EQ(id, 1);
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 1);
}

TEST(DatabaseQueue, WriteRollsBackWhenTheBodyThrows) {
    auto queue = makeQueue();
    // The body's own exception comes out of write as it was thrown, and the insert before it is
    // rolled back.
    EXPECT_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('a')"));
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 0);
}

TEST(DatabaseQueue, ReadRefusesWrites) {
    auto queue = makeQueue();
    try {
        queue->read(
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('a')")); });
        FAIL() << "the read wrote";
    } catch (const DatabaseError& error) {
        // The read's connection refuses the insert with SQLITE_READONLY.
        EXPECT_EQ(error.resultCode(), SQLITE_READONLY);
    }
    // The connection is writable again afterwards.
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('a')")); });
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 1);
}

// The insert that references the missing parent 42 fails with the extended foreign key code. Then
// two children of parent 1 are removed by the cascade when it is deleted, leaving 0.
TEST(DatabaseQueue, ForeignKeysAreEnforcedAndCascade) {
    auto queue = makeQueue();
    try {
        queue->write(
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO child (parentId) VALUES (42)")); });
        FAIL() << "a dangling reference was accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO parent (id, name) VALUES (1, 'a');"
            "INSERT INTO child (parentId) VALUES (1); INSERT INTO child (parentId) VALUES (1)"));
    });
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM parent WHERE id = 1")); });
    EXPECT_EQ(count(*queue, QStringLiteral("child")), 0);
}

TEST(DatabaseQueue, ErrorsKeepTheExtendedCodeAndTheStatement) {
    auto queue = makeQueue();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("CREATE TABLE unique_names (name TEXT UNIQUE)")); });
    // The second identical insert fails. Because the whole write rolls back, the first 'x' is gone
    // too, which is why the count below is 0.
    try {
        queue->write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO unique_names VALUES ('x')"));
            db.execute(QStringLiteral("INSERT INTO unique_names VALUES ('x')"));
        });
        FAIL();
    } catch (const DatabaseError& error) {
        // resultCode gives the primary code and extendedResultCode the specific one; sql is the
        // failing statement's own text, not the whole body.
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
        EXPECT_EQ(error.sql(), QStringLiteral("INSERT INTO unique_names VALUES ('x')"));
        EXPECT_TRUE(
            error.description().contains(QStringLiteral("UNIQUE constraint failed: unique_names.name")));
    }
    EXPECT_EQ(count(*queue, QStringLiteral("unique_names")), 0);
}

// A conflict clause of ROLLBACK ends the transaction inside the statement; the write
// must report that error even when the body swallowed it, and nothing after it may
// run outside the transaction.
TEST(DatabaseQueue, RollbackConflictFailsTheWriteEvenWhenTheBodyCatches) {
    // 'taken' exists before the write. Inside it, 'first' goes in, the duplicate 'taken' sets off
    // the ROLLBACK conflict and is caught, and 'after' must then throw. write still fails with the
    // UNIQUE error, and only 'taken' remains.
    auto queue = makeQueue();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('taken')")); });
    try {
        queue->write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('first')"));
            try {
                db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('taken')"));
            } catch (const DatabaseError&) {
            }
            EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('after')")),
                         DatabaseError);
        });
        FAIL() << "the write reported success";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 1);
    // The queue goes on working.
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('next')")); });
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 2);
}

TEST(DatabaseQueue, AccessesAreNotReentrant) {
    auto queue = makeQueue();
    // A read started from inside a write's body on the same queue throws DatabaseError.
    EXPECT_THROW(queue->write([&](Database&) { queue->read([](Database&) {}); }), DatabaseError);
}

TEST(DatabaseQueue, AsyncFormsDeliverOnTheMainThread) {
    auto queue = makeQueue();
    bool written = false;
    // The callback checks that it runs on the main thread; waitUntil returns true only once the
    // flag has been set.
    queue->asyncWrite<int64_t>(
        [](Database& db) {
            db.execute(QStringLiteral("INSERT INTO parent (name) VALUES ('a')"));
            return db.lastInsertedRowID();
        },
        [&](DatabaseResult<int64_t> result) {
            EXPECT_TRUE(Platform::isMainThread());
            EXPECT_EQ(result.get(), 1);
            written = true;
        });
    ASSERT_TRUE(Testing::waitUntil([&] { return written; }));

    std::optional<DatabaseResult<void>> failed;
    // A delete inside asyncRead fails. The result reports no success, get rethrows the
    // DatabaseError, and parent keeps its row.
    queue->asyncRead<void>([](Database& db) { db.execute(QStringLiteral("DELETE FROM parent")); },
                           [&](DatabaseResult<void> result) { failed = result; });
    ASSERT_TRUE(Testing::waitUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(failed->succeeded());
    EXPECT_THROW(failed->get(), DatabaseError);
    EXPECT_EQ(count(*queue, QStringLiteral("parent")), 1);
}

// 4096 bytes of 'x' make a file that is not empty but is no database; the DatabaseQueue
// constructor throws SQLITE_NOTADB.
TEST(DatabaseQueue, FileThatIsNotADatabaseFailsToOpen) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.shotlist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        DatabaseQueue queue(path);
        FAIL() << "opened a file that is not a database";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_NOTADB);
    }
}

// A file may carry triggers of any name and spelling; none of them runs on a connection
// of ours, in RAM or on disk, with readers or without, while a trigger a connection
// makes for itself (TEMP) does.
TEST(DatabaseQueue, TriggersStoredInTheFileNeverRunAndTemporaryOnesDo) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stored.db"));
    {
        // The file is made with a raw sqlite3 handle, outside any DatabaseQueue. "wipe" would
        // empty item after each insert, and "noted" would log each update.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT);"
                               "CREATE TABLE log (what TEXT);"
                               "CREATE TRIGGER wipe AFTER INSERT ON item BEGIN DELETE FROM item; END;"
                               "CREATE TRIGGER noted BEFORE UPDATE ON item BEGIN INSERT INTO log VALUES "
                               "('stored'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // Runs once without reader connections and once with two. Each pass empties both tables first,
    // so the second pass starts where the first did.
    for (const int readers : {0, 2}) {
        SCOPED_TRACE(readers);
        Configuration configuration;
        configuration.readerCount = readers;
        DatabaseQueue queue(path, configuration);
        queue.write([](Database& db) {
            db.execute(QStringLiteral("DELETE FROM item; DELETE FROM log"));
            db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('kept')"));
            db.execute(QStringLiteral("UPDATE item SET name = 'still kept'"));
        });
        // One item left and an empty log show that neither stored trigger fired on the insert or
        // the update.
        EXPECT_EQ(queue.read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM item"));
        }),
                  1);
        EXPECT_EQ(queue.read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM log"));
        }),
                  0);
        queue.write([](Database& db) {
            // A TEMP trigger made by the writing connection itself does fire: the log then holds
            // exactly one "temporary" and nothing stored.
            db.execute(QStringLiteral("CREATE TEMP TRIGGER own AFTER UPDATE ON main.item BEGIN INSERT INTO "
                                      "log VALUES ('temporary'); END"));
            db.execute(QStringLiteral("UPDATE item SET name = 'again'"));
        });
        EXPECT_EQ(queue.read([](Database& db) {
            return db.fetchValue<QString>(QStringLiteral("SELECT group_concat(what) FROM log"));
        }),
                  QStringLiteral("temporary"));
    }
}

// prepareDatabase runs once while inMemory opens the queue; the temporary table it makes is then
// visible to a read.
TEST(DatabaseQueue, PreparationRunsOnOpenAndItsFailureFailsTheOpen) {
    Configuration configuration;
    int prepared = 0;
    configuration.prepareDatabase = [&](Database& db) {
        ++prepared;
        db.execute(QStringLiteral("CREATE TEMPORARY TABLE scratch (x)"));
    };
    auto queue = DatabaseQueue::inMemory(configuration);
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(queue->read([](Database& db) { return db.tableExists(QStringLiteral("scratch")); }));

    // An exception thrown by the hook comes out of inMemory as it was thrown, and no queue is
    // returned.
    configuration.prepareDatabase = [](Database&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(DatabaseQueue::inMemory(configuration), std::runtime_error);
}

// The expected order ignores case ("Shot 1", "shot 2") and compares digits as numbers, so "shot 2"
// comes before "Shot 10".
TEST(DatabaseQueue, LocalizedStandardCollationOrdersNumericallyWithoutCase) {
    auto queue = DatabaseQueue::inMemory();
    const QStringList names = queue->write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE shot (name TEXT)"));
        for (const char* name : {"Shot 10", "shot 2", "Shot 1", "Äpfel", "apple"}) {
            db.execute(QStringLiteral("INSERT INTO shot VALUES (?)"), {name});
        }
        QStringList result;
        for (const Row& row : db.fetchAll(QStringLiteral("SELECT name FROM shot ORDER BY name COLLATE ") +
                                          localizedStandardCollation)) {
            result << row.get<QString>(0);
        }
        return result;
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Äpfel"), QStringLiteral("apple"), QStringLiteral("Shot 1"),
                                  QStringLiteral("shot 2"), QStringLiteral("Shot 10")}));
}

TEST(DatabaseQueue, SqlFunctionsReturnValuesAndFailStatements) {
    auto queue = DatabaseQueue::inMemory();
    // The function is added through writeWithoutTransaction and is then callable from reads.
    queue->writeWithoutTransaction([](Database& db) {
        db.add(std::make_shared<DatabaseFunction>(
            QStringLiteral("twice"), 1, true, [](std::span<const DatabaseValue> arguments) -> DatabaseValue {
                // as<int64_t> gives no value for the text 'x'. The Platform::Error thrown then
                // fails the statement, and its text becomes the DatabaseError's message.
                const auto value = arguments[0].as<int64_t>();
                if (!value) {
                    throw Platform::Error(QStringLiteral("twice wants an integer"));
                }
                return *value * 2;
            }));
    });
    EXPECT_EQ(
        queue->read([](Database& db) { return db.fetchValue<int64_t>(QStringLiteral("SELECT twice(21)")); }),
        42);
    try {
        queue->read([](Database& db) { db.fetchOne(QStringLiteral("SELECT twice('x')")); });
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("twice wants an integer"));
    }
}

TEST(DatabaseQueue, NamedAndPositionalArguments) {
    auto queue = makeQueue();
    queue->write([](Database& db) {
        // Named arguments bind :id and :name by name. The positional statement gets one value for
        // two placeholders and throws.
        db.execute(QStringLiteral("INSERT INTO parent (id, name) VALUES (:id, :name)"),
                   StatementArguments::named({{QStringLiteral("id"), 7}, {QStringLiteral("name"), "seven"}}));
        EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO parent (id, name) VALUES (?, ?)"), {8}),
                     DatabaseError);
    });
    EXPECT_EQ(queue->read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT name FROM parent WHERE id = ?"), {7});
    }),
              QStringLiteral("seven"));
}

// A full or failing disk is told in the words of a disk, naming the database's folder:
// the one that holds a working copy may be another disk than the document's.
TEST(DatabaseErrorReliability, AFullOrFailingDiskIsToldInPlainWords) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.db"));
    DatabaseQueue queue(path);
    queue.write([](Database& db) { db.execute(QStringLiteral("CREATE TABLE t (x TEXT)")); });
    queue.writeWithoutTransaction([](Database& db) {
        // Capping max_page_count at the current page count stops the file from growing. The
        // thousand 200-character rows below then overflow it, and the error is kept for the cases
        // table.
        const auto pages = db.fetchValue<int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    std::optional<DatabaseError> full;
    try {
        queue.write([](Database& db) {
            for (int row = 0; row < 1000; ++row) {
                db.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(200, u'x')});
            }
        });
    } catch (const DatabaseError& error) {
        full = error;
    }
    ASSERT_TRUE(full.has_value());
    // The reasons name the folder in the platform's native separators, as the user would see it.
    const QString shown = QDir::toNativeSeparators(folder.path());
    const struct {
        const char* name;
        DatabaseError error;
        DatabaseError::Storage storage;
        QString description;
        QString reason;
    } cases[] = {
        {"full", *full, DatabaseError::Storage::full,
         QStringLiteral("There isn’t enough space on the disk to record the changes."),
         QStringLiteral("The disk that holds the folder “%1” is full.").arg(shown)},
        {"write error",
         DatabaseError(SQLITE_IOERR_WRITE, QStringLiteral("disk I/O error"), QStringLiteral("COMMIT"), path),
         DatabaseError::Storage::ioError,
         QStringLiteral("The disk reported an error while reading or writing."),
         QStringLiteral("Reading or writing in the folder “%1” failed.").arg(shown)},
        {"full in memory",
         DatabaseError(SQLITE_FULL, QStringLiteral("database or disk is full"), QStringLiteral("COMMIT")),
         DatabaseError::Storage::full,
         QStringLiteral("There isn’t enough space on the disk to record the changes."), QString()},
        // Other errors keep SQLite's own words, which say what a developer needs.
        {"constraint",
         DatabaseError(SQLITE_CONSTRAINT_UNIQUE, QStringLiteral("UNIQUE constraint failed: t.x"),
                       QStringLiteral("INSERT"), path),
         DatabaseError::Storage::none,
         QStringLiteral("SQLite error 19: UNIQUE constraint failed: t.x - while executing `INSERT`"),
         QString()},
    };
    // Each case checks the storage kind, the description and the reason. Only errors of storage
    // carry a recovery suggestion.
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(example.error.storage(), example.storage);
        EXPECT_EQ(example.error.description(), example.description);
        EXPECT_EQ(example.error.failureReason(), example.reason);
        EXPECT_EQ(example.error.recoverySuggestion().isEmpty(),
                  example.storage == DatabaseError::Storage::none);
    }
    // Nothing was written, and the database takes writes again once it may grow.
    queue.writeWithoutTransaction(
        [](Database& db) { db.execute(QStringLiteral("PRAGMA max_page_count = 1000000")); });
    // Once the cap is raised, writes succeed again; a count of 1 shows that no row of the failed
    // write stayed.
    queue.write([](Database& db) { db.execute(QStringLiteral("INSERT INTO t VALUES ('after')")); });
    EXPECT_EQ(count(queue, QStringLiteral("t")), 1);
}
