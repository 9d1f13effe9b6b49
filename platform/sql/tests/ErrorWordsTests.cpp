// A step SQLite refuses is told in plain words with what to do, never in SQLite's own
// ("UNIQUE constraint failed: …", "no such table: …"), which stay in the description
// for the log; a trigger's refusal is told as the trigger wrote it.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ErrorWords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

using Platform::Sql::Database;
using Platform::Sql::DatabaseError;
using Platform::Sql::DatabaseQueue;

// What `doing` fails with; none when it does not.
template <typename Doing>
std::optional<DatabaseError> refusalOf(const Doing& doing) {
    // Only DatabaseError is caught; any other exception leaves the test as a failure.
    try {
        doing();
    } catch (const DatabaseError& error) {
        return error;
    }
    return std::nullopt;
}

// The words the user reads for `refused`, which is to be the refusal `expected` names,
// SQLite's own words kept in its description for the log.
template <typename Expected>
Platform::ErrorWords toldWords(const std::optional<DatabaseError>& refused, const Expected& expected) {
    // A step that went through is a failure. Empty words are returned, so the caller's comparisons
    // run on them and fail too.
    if (!refused) {
        ADD_FAILURE() << "done";
        return {};
    }
    // resultCode is the primary code, so the cases give SQLITE_CONSTRAINT rather than its extended
    // forms. The description is printed when the check fails.
    EXPECT_EQ(refused->resultCode(), expected.resultCode) << refused->description().toStdString();
    // SQLite's words must remain in the description, which is the log's text.
    EXPECT_TRUE(refused->description().contains(QString::fromUtf8(expected.sqliteWords)))
        << refused->description().toStdString();
    // wordsOf maps the error to the reason and the suggestion the user reads.
    return Platform::wordsOf(*refused);
}

struct RefusedStep {
    const char* name;
    // Run in a write of a database that holds the shot "Look 1" (id 1) and its frame.
    void (*step)(Database& db);
    int resultCode;
    // What SQLite said, which the log keeps.
    const char* sqliteWords;
    const char* reason;
    const char* suggestion;
};

void PrintTo(const RefusedStep& step, std::ostream* out) {
    *out << step.name;
}

// An empty DatabaseValue binds NULL. For the id that lets SQLite pick a new rowid, and for the
// name it breaks NOT NULL.
void insertShot(Database& db, const Platform::Sql::DatabaseValue& id,
                const Platform::Sql::DatabaseValue& name) {
    db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (?, ?)"), {id, name});
}

class ErrorWords : public ::testing::TestWithParam<RefusedStep> {};

// Each case gets a fresh file: shot with NOT NULL, UNIQUE and CHECK on name, frame referencing
// shot, and one row in each.
TEST_P(ErrorWords, aRefusedStepIsToldInPlainWordsWithWhatToDo) {
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("Shoot.shotlist")));
    queue.write([](Database& db) {
        db.execute(QStringLiteral(
            "CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE CHECK (name <> ''));"
            "CREATE TABLE frame (id INTEGER PRIMARY KEY, shot INTEGER NOT NULL REFERENCES shot (id));"
            "INSERT INTO shot (id, name) VALUES (1, 'Look 1'); INSERT INTO frame (shot) VALUES (1)"));
    });
    // The step runs inside queue.write, so the error checked is the one write rethrows once the
    // step has failed.
    const Platform::ErrorWords words =
        toldWords(refusalOf([&] { queue.write([](Database& db) { GetParam().step(db); }); }), GetParam());
    EXPECT_EQ(words.reason.toStdString(), GetParam().reason);
    EXPECT_EQ(words.suggestion.toStdString(), GetParam().suggestion);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ErrorWords,
    ::testing::Values(
        RefusedStep{"aSecondShotOfTheSameName",
                    [](Database& db) { insertShot(db, std::nullopt, QStringLiteral("Look 1")); },
                    SQLITE_CONSTRAINT, "UNIQUE constraint failed: shot.name",
                    "Another item of the document already has the same value, and no two may share it.",
                    "Change the value so that it is unique, then try again."},
        RefusedStep{"aSecondShotOfTheSameId",
                    [](Database& db) { insertShot(db, 1, QStringLiteral("Look 2")); }, SQLITE_CONSTRAINT,
                    "UNIQUE constraint failed: shot.id",
                    "Another item of the document already has the same value, and no two may share it.",
                    "Change the value so that it is unique, then try again."},
        RefusedStep{"aShotWithoutAName", [](Database& db) { insertShot(db, std::nullopt, std::nullopt); },
                    SQLITE_CONSTRAINT, "NOT NULL constraint failed: shot.name",
                    "A value the document requires is missing.", "Fill it in, then try again."},
        RefusedStep{"aShotOfAnEmptyName", [](Database& db) { insertShot(db, std::nullopt, QString()); },
                    SQLITE_CONSTRAINT, "CHECK constraint failed", "A value isn’t one the document can take.",
                    "Change the value, then try again."},
        RefusedStep{"anIdThatIsNoNumber",
                    [](Database& db) { insertShot(db, QStringLiteral("one"), QStringLiteral("Look 2")); },
                    SQLITE_MISMATCH, "datatype mismatch", "A value isn’t one the document can take.",
                    "Change the value, then try again."},
        RefusedStep{
            "aFrameOfAShotThatIsGone",
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO frame (shot) VALUES (7)")); },
            SQLITE_CONSTRAINT, "FOREIGN KEY constraint failed",
            "An item refers to another that the document doesn’t hold (it may have just been deleted).",
            "Try again; if it fails again, close the document and open it again."},
        RefusedStep{"aNameLongerThanTheLongestValue",
                    [](Database& db) {
                        // Lowers the length limit of this connection only, to 1000, so a
                        // 2000-character name gives SQLITE_TOOBIG; the fresh queue of each case
                        // keeps it from carrying over.
                        sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 1000);
                        insertShot(db, std::nullopt, QString(2000, u'x'));
                    },
                    SQLITE_TOOBIG, "string or blob too big", "A value is too large for the document to hold.",
                    "Shorten it, then try again."},
        RefusedStep{
            "aTableTheFileLacks",
            [](Database& db) { db.execute(QStringLiteral("UPDATE capture SET shot = 1")); }, SQLITE_ERROR,
            "no such table: capture",
            "The document’s file isn’t laid out as expected: another program may have changed it.",
            "Close the document and open it again, which checks its file; if it fails again, open a copy "
            "saved before."},
        RefusedStep{"aStatementShortOfItsValues",
                    [](Database& db) {
                        // Two placeholders but one value: SQLite reports this as SQLITE_MISUSE,
                        // which the user is told as a fault inside the program.
                        db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (?, ?)"), {2});
                    },
                    SQLITE_MISUSE, "wrong number of statement arguments",
                    "Something went wrong inside the program as it worked with the document’s file.",
                    "Try again; if it fails again, close the document and open it again."},
        // A trigger's words are the document's own.
        RefusedStep{"aShotATriggerKeeps",
                    [](Database& db) {
                        // The text given to RAISE(ABORT, …) becomes the reason with a full stop
                        // added, and the suggestion is left empty.
                        db.execute(
                            QStringLiteral("CREATE TEMP TRIGGER locked BEFORE DELETE ON shot BEGIN SELECT "
                                           "RAISE(ABORT, 'The shot is locked'); END; DELETE FROM shot"));
                    },
                    SQLITE_CONSTRAINT, "The shot is locked", "The shot is locked.", ""}),
    [](const ::testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

} // namespace

namespace {

using Platform::Sql::Configuration;

// A file SQLite can't use as asked: the words say why and what to do, true wherever the
// file is (the user's or the copy a document works on); none of SQLite's own reaches them.
struct FileFailure {
    const char* name;
    // Fails a use of the database at `path`, which holds the table "shot" with a row.
    void (*fail)(const QString& path);
    int resultCode;
    const char* sqliteWords;
    const char* reason;
    const char* suggestion;
};

void PrintTo(const FileFailure& failure, std::ostream* out) {
    *out << failure.name;
}

// Opens a queue of its own at path with the given configuration and writes the shot "Look 2"; the
// queue lives only for this statement.
void addShot(const QString& path, Configuration configuration = {}) {
    DatabaseQueue(path, std::move(configuration)).write([](Database& db) {
        insertShot(db, std::nullopt, QStringLiteral("Look 2"));
    });
}

class ErrorWordsOfFiles : public ::testing::TestWithParam<FileFailure> {};

// Every failure starts from a file that holds the table shot with one row.
TEST_P(ErrorWordsOfFiles, aFileThatCannotBeUsedIsToldWithWhatToDo) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    DatabaseQueue(path).write([](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT);"
                                  "INSERT INTO shot (name) VALUES ('Look 1')"));
    });
    const Platform::ErrorWords words = toldWords(refusalOf([&] { GetParam().fail(path); }), GetParam());
    EXPECT_EQ(words.reason.toStdString(), GetParam().reason);
    EXPECT_EQ(words.suggestion.toStdString(), GetParam().suggestion);
    // None of SQLite's terms may show in the reason or the suggestion, in any case.
    for (const char* sqlite : {"database", "SQLite", "malformed", "readonly", "locked"}) {
        EXPECT_FALSE((words.reason + words.suggestion).contains(QLatin1String(sqlite), Qt::CaseInsensitive))
            << sqlite;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorWordsOfFiles,
    ::testing::Values(
        FileFailure{
            "aFileOpenedReadOnly",
            [](const QString& path) {
                // A read-only configuration lets the file open; the write in addShot then fails
                // with SQLITE_READONLY.
                Configuration readOnly;
                readOnly.readonly = true;
                addShot(path, readOnly);
            },
            SQLITE_READONLY, "attempt to write a readonly database",
            "The document’s file can’t be written, as it or its folder is read-only.",
            "Check that its disk isn’t read-only and that you may write the file and its folder, then "
            "try again."},
        FileFailure{"aFileThatIsNoDatabase",
                    [](const QString& path) {
                        // Truncating and filling the file with 4096 bytes of 'x' makes addShot's
                        // open fail with SQLITE_NOTADB.
                        QFile file(path);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        file.write(QByteArray(4096, 'x'));
                        file.close();
                        addShot(path);
                    },
                    SQLITE_NOTADB, "file is not a database",
                    "The document’s file is damaged, or it isn’t a shotlist.",
                    "Keep your changes with File › Save As… under a new name, then close the document and "
                    "open it again; if it fails again, open a copy saved before."},
        FileFailure{"aFileWhosePagesAreDamaged",
                    [](const QString& path) {
                        // The table's page, past the header and the schema's page.
                        QFile file(path);
                        // Assumes 4096-byte pages and at least two of them. The first page stays
                        // whole so the file opens, and scanning name reads the overwritten page,
                        // giving SQLITE_CORRUPT.
                        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                        const qint64 pageSize = 4096;
                        ASSERT_GE(file.size(), 2 * pageSize);
                        file.seek(pageSize);
                        file.write(QByteArray(int(pageSize), '\xff'));
                        file.close();
                        DatabaseQueue(path).read([](Database& db) {
                            return db.fetchValue<qint64>(QStringLiteral("SELECT count(name) FROM shot"));
                        });
                    },
                    SQLITE_CORRUPT, "malformed", "The document’s file is damaged, or it isn’t a shotlist.",
                    "Keep your changes with File › Save As… under a new name, then close the document and "
                    "open it again; if it fails again, open a copy saved before."},
        // Another connection writes; this one waits no time for it.
        FileFailure{"aFileAnotherConnectionWrites",
                    [](const QString& path) {
                        DatabaseQueue other(path);
                        // other's write still holds its uncommitted insert when addShot opens a
                        // second queue with a busy timeout of 0. That write fails at once with
                        // SQLITE_BUSY and leaves through other's write as well.
                        other.write([&](Database& db) {
                            insertShot(db, std::nullopt, QStringLiteral("Look 3"));
                            Configuration impatient;
                            impatient.busyTimeoutMs = 0;
                            addShot(path, impatient);
                        });
                    },
                    SQLITE_BUSY, "is locked", "Another program is using the document’s file.",
                    "Close the other program that has it open, then try again."},
        // A table a statement of the same connection still reads can't go.
        FileFailure{"aTableAStatementReads",
                    [](const QString& path) {
                        DatabaseQueue(path).write([](Database& db) {
                            // The statement stays on its first row, so DROP TABLE on the same
                            // connection fails with SQLITE_LOCKED. The unique_ptr finalizes the
                            // statement on any way out, including ASSERT_EQ's early return.
                            sqlite3_stmt* reading = nullptr;
                            sqlite3_prepare_v2(db.handle(), "SELECT name FROM shot", -1, &reading, nullptr);
                            const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalized(
                                reading, sqlite3_finalize);
                            ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
                            db.execute(QStringLiteral("DROP TABLE shot"));
                        });
                    },
                    SQLITE_LOCKED, "is locked", "Another program is using the document’s file.",
                    "Close the other program that has it open, then try again."}),
    [](const ::testing::TestParamInfo<FileFailure>& info) { return std::string(info.param.name); });

// Memory SQLite can't have can't be made short for a test without starving every
// connection of the process: its words, from the error it gives.
TEST(ErrorWordsOfMemory, memoryThatRunsOutIsToldWithWhatToDo) {
    // The error is built directly, so only wordsOf's mapping of SQLITE_NOMEM is tested.
    const Platform::ErrorWords words =
        Platform::wordsOf(DatabaseError(SQLITE_NOMEM, QStringLiteral("out of memory")));
    EXPECT_EQ(words.reason.toStdString(), "There isn’t enough memory.");
    EXPECT_EQ(words.suggestion.toStdString(), "Close other documents or programs, then try again.");
}

} // namespace
