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

// Names as copies get them: the document identifier, a unique part, the extension.
QString copyName(const char* unique) {
    return QStringLiteral("0C6F1B2E-8D34-4F7A-9B1C-5E2D7A8F9C01-%1.shotlist").arg(QLatin1String(unique));
}

// Copies of this process, held, and of processes gone: one with its lock file and
// journals, one made before copies had lock files, a journal whose copy is gone.
// A copy without a lock file that an SQLite connection still has open stays too, and
// so does every file whose name no copy gets: the user saved it there.
TEST(WorkingCopyReliability, OnlyCopiesNobodyHoldsAreRemoved) {
    const QString folder = WorkingCopy::folder();
    const auto held = WorkingCopy::makeEmpty(QStringLiteral("Held"), QStringLiteral("shotlist"));
    const QString abandoned = folder + QLatin1Char('/') + copyName("a1b2c3");
    const QString older = folder + QLatin1Char('/') + copyName("d4e5f6");
    const QString orphanJournal = folder + QLatin1Char('/') + copyName("g7h8i9") + QStringLiteral("-wal");
    for (const QString& path :
         {abandoned, abandoned + QStringLiteral(".lock"), abandoned + QStringLiteral("-wal"),
          abandoned + QStringLiteral("-shm"), older, orphanJournal}) {
        plant(path);
    }
    const QStringList usersOwn{QStringLiteral("Wedding.shotlist"),
                               QStringLiteral("Wedding.shotlist-wal"),
                               QStringLiteral("Wedding.shotlist.lock"),
                               QStringLiteral("Studio-a1b2c3.shotlist"),
                               QStringLiteral("0c6f1b2e-8d34-4f7a-9b1c-5e2d7a8f9c01-a1b2c3.shotlist"),
                               copyName("a1b2c3") + QStringLiteral(".txt"),
                               QStringLiteral("notes.txt")};
    for (const QString& name : usersOwn) {
        plant(folder + QLatin1Char('/') + name);
    }
    // Another process's open connection in WAL mode: it keeps the shared memory locked.
    const QString inUse = folder + QLatin1Char('/') + copyName("j1k2l3");
    QProcess connection;
    connection.start(QStringLiteral("sqlite3"), {inUse});
    ASSERT_TRUE(connection.waitForStarted());
    connection.write("PRAGMA journal_mode = WAL;\nCREATE TABLE t (x);\n");
    ASSERT_TRUE(Testing::waitUntil([&] { return QFileInfo::exists(inUse + QStringLiteral("-shm")); }));

    EXPECT_EQ(WorkingCopy::removeAbandoned(), 3);

    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    const QString heldName = QFileInfo(held->path()).fileName();
    QStringList expected{heldName, heldName + QStringLiteral(".lock"), copyName("j1k2l3"),
                         copyName("j1k2l3") + QStringLiteral("-shm"),
                         copyName("j1k2l3") + QStringLiteral("-wal")};
    expected << usersOwn;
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
