// A step SQLite refuses is told in plain words with what to do, never in SQLite's own
// ("UNIQUE constraint failed: …", "no such table: …"), which stay in the description
// for the log; a trigger's refusal is told as the trigger wrote it.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ErrorWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

using Platform::Sql::Database;
using Platform::Sql::DatabaseError;
using Platform::Sql::DatabaseQueue;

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

void insertShot(Database& db, const Platform::Sql::DatabaseValue& id,
                const Platform::Sql::DatabaseValue& name) {
    db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (?, ?)"), {id, name});
}

class ErrorWords : public ::testing::TestWithParam<RefusedStep> {};

TEST_P(ErrorWords, aRefusedStepIsToldInPlainWordsWithWhatToDo) {
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("Shoot.shotlist")));
    queue.write([](Database& db) {
        db.execute(QStringLiteral(
            "CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE CHECK (name <> ''));"
            "CREATE TABLE frame (id INTEGER PRIMARY KEY, shot INTEGER NOT NULL REFERENCES shot (id));"
            "INSERT INTO shot (id, name) VALUES (1, 'Look 1'); INSERT INTO frame (shot) VALUES (1)"));
    });
    std::optional<DatabaseError> refused;
    try {
        queue.write([](Database& db) { GetParam().step(db); });
    } catch (const DatabaseError& error) {
        refused = error;
    }
    ASSERT_TRUE(refused.has_value()) << "done";
    EXPECT_EQ(refused->resultCode(), GetParam().resultCode) << refused->description().toStdString();
    EXPECT_TRUE(refused->description().contains(QString::fromUtf8(GetParam().sqliteWords)))
        << refused->description().toStdString();
    const Platform::ErrorWords words = Platform::wordsOf(*refused);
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
                        db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (?, ?)"), {2});
                    },
                    SQLITE_MISUSE, "wrong number of statement arguments",
                    "Something went wrong inside the program as it worked with the document’s file.",
                    "Try again; if it fails again, close the document and open it again."},
        // A trigger's words are the document's own.
        RefusedStep{"aShotATriggerKeeps",
                    [](Database& db) {
                        db.execute(
                            QStringLiteral("CREATE TEMP TRIGGER locked BEFORE DELETE ON shot BEGIN SELECT "
                                           "RAISE(ABORT, 'The shot is locked'); END; DELETE FROM shot"));
                    },
                    SQLITE_CONSTRAINT, "The shot is locked", "The shot is locked.", ""}),
    [](const ::testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

} // namespace
