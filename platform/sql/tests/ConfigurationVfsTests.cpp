// A queue's connections go through the SQLite file system its configuration names, and
// only they: the fault-injecting one fails what they write.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/FaultInjectingVfs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

using namespace Platform::Sql;

namespace {

using Testing::FaultInjectingVfs;

// What the tested write is: rows into the queue's own file, or a backup into a second file.
enum class Writes { rows, backupToFile };

// namesIt says whether the queue's configuration names the fault-injecting file system; name gives
// the test its suffix and its printed form.
struct VfsCase {
    const char* name;
    Writes writes;
    bool namesIt;
};

void PrintTo(const VfsCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ConfigurationVfsTest : public testing::TestWithParam<VfsCase> {};

TEST_P(ConfigurationVfsTest, OnlyAQueueThatNamesTheFileSystemWritesThroughIt) {
    const VfsCase& testCase = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shots.db"));
    FaultInjectingVfs disk;
    Configuration configuration;
    if (testCase.namesIt) {
        configuration.vfs = QString::fromUtf8(FaultInjectingVfs::name);
    }
    DatabaseQueue queue(file, configuration);
    // The table is made before any fault is armed, so only the write under test meets one.
    queue.write([](Database& db) { db.execute(QStringLiteral("CREATE TABLE shot (name TEXT)")); });
    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    // Faults are limited to the file the case writes: the database for rows, the copy for a
    // backup.
    disk.onlyFilesStartingWith(testCase.writes == Writes::rows ? file : copy);
    // Every write through the fault-injecting file system fails with SQLITE_FULL until healed,
    // which this test never does.
    disk.fail(FaultInjectingVfs::Operation::write, SQLITE_FULL, FaultInjectingVfs::untilHealed);
    int code = SQLITE_OK;
    try {
        if (testCase.writes == Writes::rows) {
            queue.write([](Database& db) { db.execute(QStringLiteral("INSERT INTO shot VALUES ('A')")); });
        } else {
            queue.backup(copy);
        }
    } catch (const DatabaseError& error) {
        code = error.resultCode();
    }
    // A queue that names it sees the failure as a DatabaseError carrying SQLITE_FULL; one that
    // does not writes around it and succeeds.
    EXPECT_EQ(code, testCase.namesIt ? SQLITE_FULL : SQLITE_OK);
    // The count of fired write faults shows whether any write went through it at all, so a success
    // is not mistaken for a fault that never fired.
    EXPECT_EQ(disk.fired(FaultInjectingVfs::Operation::write) > 0, testCase.namesIt);
}

INSTANTIATE_TEST_SUITE_P(Writes, ConfigurationVfsTest,
                         testing::Values(VfsCase{"RowsThroughIt", Writes::rows, true},
                                         VfsCase{"RowsAroundIt", Writes::rows, false},
                                         VfsCase{"ABackupToAFileThroughIt", Writes::backupToFile, true},
                                         VfsCase{"ABackupToAFileAroundIt", Writes::backupToFile, false}),
                         [](const testing::TestParamInfo<VfsCase>& info) {
                             return std::string(info.param.name);
                         });

// A name no file system is registered under fails the opening, rather than falling back
// to the default.
TEST(ConfigurationVfs, AnUnknownFileSystemFailsTheOpening) {
    QTemporaryDir folder;
    Configuration configuration;
    configuration.vfs = QStringLiteral("no-such-file-system");
    EXPECT_THROW(DatabaseQueue(folder.filePath(QStringLiteral("shots.db")), configuration), DatabaseError);
}

} // namespace
