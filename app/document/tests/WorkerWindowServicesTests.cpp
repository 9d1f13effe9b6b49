/*
 * Checks two things about a SessionWorker. First, that property changes announce themselves on the
 * main thread even when they are made on another thread, and that a repeated database location
 * announces nothing. Second, that stopping live work while an indexing waits for a blocked
 * database queue leaves no rows written and the working flag down. The two tests share no state;
 * each builds its own worker.
 */
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Platform::Sql::Database;

TEST(WorkerSignalsTest, changesMadeOffTheMainThreadAreAnnouncedOnIt) {
    SessionWorker worker(false);
    std::vector<QThread*> threads;
    // With a direct connection the slot runs on whichever thread emits, so each recorded thread
    // shows where its signal was emitted.
    const auto record = [&threads] { threads.push_back(QThread::currentThread()); };
    // The worker's own, and its rooms'.
    const QMetaObject::Connection announced[] = {
        QObject::connect(&worker, &SessionWorker::metadataScannedChanged, &worker, record,
                         Qt::DirectConnection),
        QObject::connect(&worker.operationProgress(), &OperationProgress::progressChanged, &worker, record,
                         Qt::DirectConnection),
        QObject::connect(&worker.monitor().watch(), &CaptureFolderWatch::coordinatorChanged, &worker, record,
                         Qt::DirectConnection),
        QObject::connect(&worker.window(), &WindowState::navigationChanged, &worker, record,
                         Qt::DirectConnection),
        QObject::connect(&worker, &SessionWorker::forceOutputGenerationChanged, &worker, record,
                         Qt::DirectConnection),
        QObject::connect(&worker, &SessionWorker::databaseURLChanged, &worker, record, Qt::DirectConnection)};
    // The properties a task or the document's queue may change; the window's flags and
    // the report are main-only, which the analysis checks.
    std::thread writer([&worker] {
        worker.setMetadataScanned(true);
        worker.operationProgress().setProgress(Keelstone::Progress::make());
        worker.monitor().watch().replace(nullptr);
        worker.window().setNavigation(ContentViewSelection::shot(3));
        worker.setForceOutputGeneration(true);
    });
    // Joined before draining, so all five changes from the writer thread have been made.
    writer.join();
    // The sixth change is made on the main thread itself.
    worker.setDatabaseURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Shoot.shotlist")));
    // Delivers whatever announcements were posted from the writer thread, so they are recorded
    // before counting.
    DocumentTesting::drainMainThread();
    // Six connections, so six recorded threads: one per announced property.
    ASSERT_EQ(threads.size(), std::size(announced));
    for (QThread* thread : threads) {
        EXPECT_EQ(thread, QThread::currentThread());
    }

    // A location announces only when it is new.
    QSignalSpy location(&worker, &SessionWorker::databaseURLChanged);
    // The same location as set just before, so it announces nothing; only the next, new one
    // counts, giving 1.
    worker.setDatabaseURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Shoot.shotlist")));
    worker.setDatabaseURL(QUrl::fromLocalFile(QStringLiteral("/home/user/Other.shotlist")));
    EXPECT_EQ(location.count(), 1);
}

// Closing the document while an indexing waits for the database: the indexing stops
// at its next file, writes nothing and leaves the working flag down.
TEST(WorkerClosingTest, anOperationUnderWayStopsAtItsNextFileWhenTheDocumentCloses) {
    QTemporaryDir capture;
    ASSERT_TRUE(QDir().mkpath(capture.filePath(QStringLiteral("Hero"))));
    // Twenty frames, Hero_0001 to Hero_0020: the field width 4 padded with '0' turns 7 into
    // "0007".
    for (int index = 1; index <= 20; ++index) {
        DocumentTesting::writeFile(
            capture.filePath(QStringLiteral("Hero/Hero_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'))), "raw");
    }
    SessionWorker worker(false);
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture.path()), worker.baseURL(),
                                           worker.dbQueue());
    Platform::LogCapture log(QStringLiteral("Tessery"));

    std::promise<void> release;
    std::promise<void> holding;
    // Occupies the database queue: it reports that it is holding, then waits until release is set,
    // so the indexing queued next cannot reach the database.
    worker.dbQueue().queue().async([&holding, held = release.get_future().share()] {
        holding.set_value();
        held.wait();
    });
    // The indexing starts only once the queue is surely blocked; otherwise it could finish before
    // the stop.
    holding.get_future().wait();
    const std::shared_future<void> indexing = worker.indexing().indexCaptureFolder();
    Platform::assertMainThread();
    worker.stopLiveWork();
    // The queue is freed only after the stop, so the indexing sees it at its next file.
    release.set_value();
    finish(indexing);

    // No rows in captureFile: the stopped indexing wrote nothing.
    EXPECT_EQ(worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"));
    }),
              0);
    EXPECT_FALSE(worker.window().working());
    // The stop is logged exactly once as an indexing error.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Error indexing capture folder: ")).size(), 1);
    EXPECT_EQ(worker.monitor().watch().coordinator(), nullptr);
}

} // namespace
