// A document that cannot grow: the disk beneath its working copy is full. SQLite's
// page limit stands in for the full disk; it fails the write with the same error.
#include "app/document/tests/MonitoringFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;
using Tessery::SessionWorker;

// Lets the document grow no further, or (with none) again.
void limitPages(SessionWorker& worker, bool full) {
    worker.dbQueue().writeWithoutTransaction([full](Database& db) {
        const std::int64_t pages =
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1'000'000'000));
    });
}

QString rawName(int index) {
    return QStringLiteral("Hero/Hero_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'));
}

TEST(FullDocumentReliability, ArrivingFilesAreToldOnceKeptAndRecordedOnceThereIsSpace) {
    // The retries' waits pass on this clock, when the test moves it.
    Tessery::ManualLiveClock clock;
    LiveFolder live({QStringLiteral("Hero")}, true, std::nullopt, {.clock = &clock});
    SessionWorker& worker = live.worker();
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    QSignalSpy resolved(&worker, &SessionWorker::operationWarningResolved);
    limitPages(worker, true);
    const QString files = QStringLiteral("SELECT count(*) FROM captureFile");
    const QByteArray contents(2048, 'r');
    for (int index = 1; index <= 200; ++index) {
        live.write(rawName(index), contents);
    }
    ASSERT_TRUE(LiveFolder::eventually([&] { return warnings.count() > 0; }));
    EXPECT_LT(live.count(files), 200);
    EXPECT_EQ(warnings.front().at(0).toString(), QStringLiteral("New capture files can’t be recorded."));
    const QString reason = warnings.front().at(1).toString();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("There isn’t enough space on the disk")))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("SQLite"))) << reason.toStdString();

    // More files while the disk stays full, and a retry that fails again: told once.
    const Platform::LogCapture log;
    const auto retried = [&] {
        return log.messages().filter(QStringLiteral("after files could not be recorded")).size() > 0;
    };
    for (int index = 201; index <= 220; ++index) {
        live.write(rawName(index), contents);
    }
    ASSERT_TRUE(LiveFolder::eventually([&] {
        if (!retried()) {
            clock.advance(Tessery::StorageCoordinator::writeRetryInterval);
            return false;
        }
        return !worker.monitor().watch().coordinator()->catchingUp();
    }));
    EXPECT_EQ(warnings.count(), 1);

    // Space again: every file is recorded in its shot, without a new file to set it off.
    limitPages(worker, false);
    EXPECT_TRUE(LiveFolder::eventually(
        [&] {
            clock.advance(std::chrono::minutes(1));
            // Recorded, and the user told so by the retry that recorded them.
            return live.count(files) == 220 && resolved.count() == 1;
        },
        120000))
        << live.count(files);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM captureFile JOIN shotlist ON shotlist.id = "
                                        "captureFile.shotlistId WHERE shotlist.name = 'Hero'")),
              220);
    EXPECT_EQ(live.count(QStringLiteral("SELECT count(*) FROM outputFile")), 220);
    EXPECT_EQ(warnings.count(), 1);

    // A later failure is told again.
    limitPages(worker, true);
    for (int index = 221; index <= 420; ++index) {
        live.write(rawName(index), contents);
    }
    EXPECT_TRUE(LiveFolder::eventually([&] { return warnings.count() == 2; }));
}

TEST(FullDocumentReliability, AnImportIntoAFullDocumentSaysSoInPlainWords) {
    QTemporaryDir folder;
    SessionWorker worker(false);
    limitPages(worker, true);
    const QString list = folder.filePath(QStringLiteral("shots.txt"));
    QFile out(list);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (int index = 0; index < 2000; ++index) {
        out.write(QStringLiteral("Shot with a long name %1\n").arg(index).toUtf8());
    }
    out.close();
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    const std::shared_future<void> import = worker.shotlist().importShots(QUrl::fromLocalFile(list));
    ASSERT_TRUE(LiveFolder::eventually([&] {
        return import.wait_for(std::chrono::seconds(0)) == std::future_status::ready && warnings.count() > 0;
    }));
    EXPECT_EQ(warnings.front().at(0).toString(), QStringLiteral("The shotlist could not be imported."));
    const QString reason = warnings.front().at(1).toString();
    EXPECT_TRUE(
        reason.startsWith(QStringLiteral("There isn’t enough space on the disk to record the changes.")))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("SQLite"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("COMMIT"))) << reason.toStdString();
    EXPECT_EQ(worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    }),
              0);
}

} // namespace
