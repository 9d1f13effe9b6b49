// A plain SQLite file through the fault-injecting file system: what each fault does to a
// commit, and that what failed leaves the file as it was.
#include "platform/testing/FaultInjectingVfs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

using Testing::FaultInjectingVfs;
using Operation = FaultInjectingVfs::Operation;

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

// A connection through the fault-injecting file system, or through the one `vfs` names
// (SQLite's default for none).
Connection open(const QString& path, const char* vfs = FaultInjectingVfs::name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    sqlite3_extended_result_codes(db, 1);
    return {db, &sqlite3_close_v2};
}

// The extended result code of `sql`.
int run(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return sqlite3_extended_errcode(db);
}

int rows(const QString& path) {
    const Connection db = open(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM shot", -1, &statement, nullptr);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Where a transaction meets its fault.
enum class Fails { atItsStatement, atItsCommit, never };

struct FaultCase {
    const char* name;
    const char* journal;
    const char* synchronous;
    Operation operation;
    int code;
    Fails fails;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FaultInjectingVfsTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjectingVfsTest, ATransactionThatMeetsTheFaultLeavesTheFileWithItsOldRows) {
    const FaultCase& testCase = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shots.db"));
    FaultInjectingVfs disk;
    disk.onlyFilesStartingWith(path);
    const bool fails = testCase.fails != Fails::never;
    {
        const Connection db = open(path);
        ASSERT_EQ(run(db.get(), (std::string("PRAGMA journal_mode = ") + testCase.journal).c_str()),
                  SQLITE_OK);
        ASSERT_EQ(run(db.get(), (std::string("PRAGMA synchronous = ") + testCase.synchronous).c_str()),
                  SQLITE_OK);
        ASSERT_EQ(run(db.get(), "CREATE TABLE shot (name TEXT); INSERT INTO shot VALUES ('A'), ('B')"),
                  SQLITE_OK);

        disk.fail(testCase.operation, testCase.code);
        const int seenBefore = disk.seen(testCase.operation);
        // Enough pages that the commit writes several.
        const int inserted = run(db.get(), "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                           "FROM n WHERE i < 2000) INSERT INTO shot SELECT 'C' || i FROM n");
        EXPECT_EQ(inserted, testCase.fails == Fails::atItsStatement ? testCase.code : SQLITE_OK);
        if (inserted == SQLITE_OK) {
            EXPECT_EQ(run(db.get(), "COMMIT"),
                      testCase.fails == Fails::atItsCommit ? testCase.code : SQLITE_OK);
        }
        EXPECT_EQ(disk.fired(testCase.operation), fails ? 1 : 0);
        // A fault that never fired met no such operation.
        EXPECT_EQ(disk.seen(testCase.operation) > seenBefore, fails);
        run(db.get(), "ROLLBACK");
        EXPECT_EQ(rows(path), fails ? 2 : 2002);

        // The disk works again, and so does the next commit.
        EXPECT_EQ(run(db.get(), "INSERT INTO shot VALUES ('D')"), SQLITE_OK);
    }
    EXPECT_EQ(rows(path), fails ? 3 : 2003);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultInjectingVfsTest,
    testing::Values(
        FaultCase{"WalFullAtItsFirstWrite", "WAL", "FULL", Operation::write, SQLITE_FULL, Fails::atItsCommit},
        FaultCase{"WalFullAtTheCommitAfterItsPages", "WAL", "FULL", Operation::commit, SQLITE_FULL,
                  Fails::atItsCommit},
        FaultCase{"WalFailingSync", "WAL", "FULL", Operation::sync, SQLITE_IOERR_FSYNC, Fails::atItsCommit},
        // A commit to the log waits for no sync: only a checkpoint would meet this one.
        FaultCase{"WalNormalSyncsNoCommit", "WAL", "NORMAL", Operation::sync, SQLITE_IOERR_FSYNC,
                  Fails::never},
        // The journal is written as pages change, before the commit.
        FaultCase{"JournalFailingWrite", "DELETE", "FULL", Operation::write, SQLITE_IOERR_WRITE,
                  Fails::atItsStatement},
        FaultCase{"JournalFailingSync", "DELETE", "FULL", Operation::sync, SQLITE_IOERR_FSYNC,
                  Fails::atItsCommit}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Only the connections that name it fail: the rest of the process keeps its disk.
TEST(FaultInjectingVfsScopeTest, AConnectionThatDoesNotNameItIsNotFailed) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shots.db"));
    FaultInjectingVfs disk;
    disk.fail(Operation::write, SQLITE_FULL, FaultInjectingVfs::untilHealed);
    EXPECT_STRNE(sqlite3_vfs_find(nullptr)->zName, FaultInjectingVfs::name);
    {
        const Connection plain = open(path, nullptr);
        EXPECT_EQ(run(plain.get(), "CREATE TABLE shot (name TEXT); INSERT INTO shot VALUES ('A')"),
                  SQLITE_OK);
    }
    EXPECT_EQ(disk.seen(Operation::write), 0);
    const Connection named = open(path);
    EXPECT_EQ(run(named.get(), "INSERT INTO shot VALUES ('B')"), SQLITE_FULL);
    EXPECT_EQ(disk.fired(Operation::write), 1);
}

} // namespace
