// Working copies no running process holds are taken away; held ones never are.
#include "app/document/WorkingCopy.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using Tessery::WorkingCopy;

void plant(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left behind");
}

// Copies of this process, held, and of processes gone: one with its lock file and
// journals, one made before copies had lock files, a journal whose copy is gone.
// A copy without a lock file that an SQLite connection still has open stays too.
TEST(WorkingCopyReliability, OnlyCopiesNobodyHoldsAreRemoved) {
    const QString folder = WorkingCopy::folder();
    const auto held = WorkingCopy::makeEmpty(QStringLiteral("Held"), QStringLiteral("shotlist"));
    const QString abandoned = folder + QStringLiteral("/Abandoned-a1b2c3.shotlist");
    const QString older = folder + QStringLiteral("/Older-d4e5f6.shotlist");
    const QString orphanJournal = folder + QStringLiteral("/Gone-g7h8i9.shotlist-wal");
    for (const QString& path :
         {abandoned, abandoned + QStringLiteral(".lock"), abandoned + QStringLiteral("-wal"),
          abandoned + QStringLiteral("-shm"), older, orphanJournal}) {
        plant(path);
    }
    // Another process's open connection in WAL mode: it keeps the shared memory locked.
    const QString inUse = folder + QStringLiteral("/InUse-j1k2l3.shotlist");
    QProcess connection;
    connection.start(QStringLiteral("sqlite3"), {inUse});
    ASSERT_TRUE(connection.waitForStarted());
    connection.write("PRAGMA journal_mode = WAL;\nCREATE TABLE t (x);\n");
    ASSERT_TRUE(Testing::waitUntil([&] { return QFileInfo::exists(inUse + QStringLiteral("-shm")); }));

    EXPECT_EQ(WorkingCopy::removeAbandoned(), 3);

    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    const QString heldName = QFileInfo(held->path()).fileName();
    QStringList expected{heldName, heldName + QStringLiteral(".lock"),
                         QStringLiteral("InUse-j1k2l3.shotlist"), QStringLiteral("InUse-j1k2l3.shotlist-shm"),
                         QStringLiteral("InUse-j1k2l3.shotlist-wal")};
    expected.sort();
    EXPECT_EQ(left, expected);
    connection.closeWriteChannel();
    connection.waitForFinished();
}

// A copy's lock file goes with it, so closed documents leave nothing.
TEST(WorkingCopyReliability, ACopyTakesItsLockFileWithIt) {
    const QString folder = WorkingCopy::folder();
    const QStringList before = QDir(folder).entryList(QDir::Files);
    {
        const auto copy = WorkingCopy::makeEmpty(QStringLiteral("Brief"), QStringLiteral("shotlist"));
        EXPECT_TRUE(QFileInfo::exists(copy->path() + QStringLiteral(".lock")));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
}

} // namespace
