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

// Copies of this process, held, and of processes gone: only a copy whose lock nobody
// holds and that nobody has open goes, with its journals. A file without a lock is not
// provably a copy: one shaped like a copy may be a document the user saved there, or
// one of a version that made no locks; a journal whose copy is gone is left too. A copy
// whose process is gone but that another program (sqlite3) has open stays, in WAL mode
// and in rollback mode alike, and so does every file whose name no copy gets.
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
    // Copies left with their unheld locks that another program has open: one in WAL
    // mode, one in rollback mode, which holds no lock between its statements.
    const QString inUse = folder + QLatin1Char('/') + copyName("j1k2l3");
    const QString rollback = folder + QLatin1Char('/') + copyName("m4n5o6");
    QProcess connections[2];
    const struct {
        const QString& path;
        const char* script;
    } opened[] = {{inUse, "PRAGMA journal_mode = WAL;\nCREATE TABLE t (x);\n"},
                  {rollback, "CREATE TABLE t (x);\n"}};
    for (int index = 0; index < 2; ++index) {
        plant(opened[index].path + QStringLiteral(".lock"));
        connections[index].start(QStringLiteral("sqlite3"), {opened[index].path});
        ASSERT_TRUE(connections[index].waitForStarted());
        connections[index].write(opened[index].script);
    }
    ASSERT_TRUE(Testing::waitUntil(
        [&] { return QFileInfo::exists(inUse + QStringLiteral("-shm")) && QFileInfo(rollback).size() > 0; }));

    EXPECT_EQ(WorkingCopy::removeAbandoned(), 1);

    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    const QString heldName = QFileInfo(held->path()).fileName();
    QStringList expected{heldName,
                         heldName + QStringLiteral(".lock"),
                         copyName("j1k2l3"),
                         copyName("j1k2l3") + QStringLiteral(".lock"),
                         copyName("j1k2l3") + QStringLiteral("-shm"),
                         copyName("j1k2l3") + QStringLiteral("-wal"),
                         copyName("m4n5o6"),
                         copyName("m4n5o6") + QStringLiteral(".lock"),
                         copyName("d4e5f6"),
                         copyName("g7h8i9") + QStringLiteral("-wal")};
    expected << usersOwn;
    expected.sort();
    EXPECT_EQ(left, expected);
    for (QProcess& connection : connections) {
        connection.closeWriteChannel();
        connection.waitForFinished();
    }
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
