// The disk beneath a document fails while files arrive in its capture folder: a write,
// a sync or a commit of the working copy fails, as SQLite's own limits cannot make one.
#include "app/document/tests/MonitoringFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/LiveClock.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/FaultInjectingVfs.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

using MonitoringTesting::LiveFolder;
using Tessery::SessionWorker;
using Testing::FaultInjectingVfs;
using Operation = FaultInjectingVfs::Operation;

struct DiskFault {
    const char* name;
    // Whether the disk's file system offers shared memory: the working copy keeps a
    // write-ahead log, else a rollback journal.
    bool sharedMemory;
    Operation operation;
    int code;
};

void PrintTo(const DiskFault& fault, std::ostream* out) {
    *out << fault.name;
}

QString rawName(int index) {
    return QStringLiteral("Hero/Hero_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'));
}

// The document's connections go through the failing disk; the retries' waits pass on the
// clock when the test moves it.
Tessery::DocumentEnvironment failingDisk(const Tessery::LiveClock& clock) {
    return {.clock = &clock, .vfs = QString::fromUtf8(FaultInjectingVfs::name)};
}

class FailingDiskReliability : public testing::TestWithParam<DiskFault> {
protected:
    // Made before the worker opens its working copy, and let go after it closes.
    FaultInjectingVfs disk{GetParam().sharedMemory};
    Tessery::ManualLiveClock clock;
};

// The files arriving while the disk fails reach the retry of failed writes once and the
// user once, however often the retry fails again, and the retry records them all once
// the disk works again.
TEST_P(FailingDiskReliability, ArrivingFilesAreToldOnceAndRecordedOnceTheDiskWorks) {
    const DiskFault& fault = GetParam();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    LiveFolder live({QStringLiteral("Hero")}, true, std::nullopt, failingDisk(clock));
    SessionWorker& worker = live.worker();
    EXPECT_EQ(worker.dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("PRAGMA journal_mode"));
    }),
              fault.sharedMemory ? QStringLiteral("wal") : QStringLiteral("delete"));
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    QSignalSpy resolved(&worker, &SessionWorker::operationWarningResolved);
    const QString files = QStringLiteral("SELECT count(*) FROM captureFile");
    const auto toldByRetry = [&] {
        return log.messages().count(QStringLiteral(
            "New files in <private> can't be recorded until the document can be written: <private>"));
    };
    const auto retried = [&] {
        return log.messages().count(
            QStringLiteral("Trying again to record the files in <private> that could not be recorded"));
    };

    disk.onlyFilesStartingWith(worker.dbQueue().path());
    disk.fail(fault.operation, fault.code, FaultInjectingVfs::untilHealed);
    for (int index = 1; index <= 20; ++index) {
        live.write(rawName(index));
    }
    ASSERT_TRUE(LiveFolder::eventually([&] { return warnings.count() > 0; }));
    EXPECT_EQ(live.count(files), 0);
    EXPECT_EQ(warnings.front().at(0).toString(), Tessery::CaptureFolderNews::writeFailureMessage());

    // More files, and a retry that fails again: told once.
    for (int index = 21; index <= 30; ++index) {
        live.write(rawName(index));
    }
    ASSERT_TRUE(LiveFolder::eventually([&] {
        clock.advance(Tessery::StorageCoordinator::writeRetryInterval);
        return retried() > 0;
    }));
    // The retry seen may have failed already: the next one comes as the clock moves on.
    const int firedBeforeRetry = disk.fired(fault.operation);
    ASSERT_TRUE(LiveFolder::eventually([&] {
        clock.advance(Tessery::StorageCoordinator::writeRetryInterval);
        return disk.fired(fault.operation) > firedBeforeRetry;
    }));
    EXPECT_EQ(live.count(files), 0);

    // The disk works again and the next file is written: the retry records every file
    // before it, and the user hears so once.
    disk.heal();
    live.write(rawName(31));
    EXPECT_TRUE(LiveFolder::eventually([&] { return live.count(files) == 31 && resolved.count() > 0; }))
        << live.count(files);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM outputFile")), 31);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(resolved.count(), 1);
    EXPECT_EQ(toldByRetry(), 1);
    EXPECT_EQ(log.messages().count(
                  QStringLiteral("The files in <private> that could not be recorded are recorded now")),
              1);
    // Nothing is left to show as waiting.
    EXPECT_TRUE(LiveFolder::eventually([&] {
        return worker.monitor().backlog().pendingLiveEvents() == 0 &&
               !worker.monitor().backlog().catchingUp();
    }));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingDiskReliability,
                         testing::Values(
                             // The log's pages are written as the batch commits.
                             DiskFault{"AWriteFindsTheDiskFull", true, Operation::write, SQLITE_FULL},
                             DiskFault{"TheCommitFails", true, Operation::commit, SQLITE_IOERR_WRITE},
                             // A journal is written as an event changes a page, inside the batch.
                             DiskFault{"AJournalWriteFails", false, Operation::write, SQLITE_IOERR_WRITE},
                             // A commit to the log waits for no sync; a commit of a journal does.
                             DiskFault{"AJournalSyncFails", false, Operation::sync, SQLITE_IOERR_FSYNC}),
                         [](const testing::TestParamInfo<DiskFault>& info) {
                             return std::string(info.param.name);
                         });

class FailedCommitReliability : public testing::TestWithParam<bool> {};

// One commit fails and the disk works again: the files it held are recorded by the
// retry, which the next file's commit asks for at once and the clock asks for when no
// file comes, and the user hears of the failure and of its end once.
TEST_P(FailedCommitReliability, ItsFilesAreRecordedByTheRetry) {
    const bool nextFileArrives = GetParam();
    FaultInjectingVfs disk;
    Tessery::ManualLiveClock clock;
    LiveFolder live({QStringLiteral("Hero")}, true, std::nullopt, failingDisk(clock));
    SessionWorker& worker = live.worker();
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    QSignalSpy resolved(&worker, &SessionWorker::operationWarningResolved);
    const QString files = QStringLiteral("SELECT count(*) FROM captureFile");
    disk.onlyFilesStartingWith(worker.dbQueue().path());
    disk.fail(Operation::commit, SQLITE_IOERR_WRITE);
    live.write(rawName(1));
    ASSERT_TRUE(LiveFolder::eventually([&] { return warnings.count() > 0; }));
    EXPECT_EQ(disk.fired(Operation::commit), 1);
    EXPECT_EQ(live.count(files), 0);
    if (nextFileArrives) {
        live.write(rawName(2));
    }
    const int expected = nextFileArrives ? 2 : 1;
    EXPECT_TRUE(LiveFolder::eventually([&] {
        // The clock stands still while a file sets the retry off.
        if (!nextFileArrives) {
            clock.advance(Tessery::StorageCoordinator::writeRetryInterval);
        }
        return live.count(files) == expected && resolved.count() > 0;
    })) << live.count(files);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(resolved.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Retries, FailedCommitReliability, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WhenTheNextFileArrives" : "WhenNoFileComes");
                         });

} // namespace
