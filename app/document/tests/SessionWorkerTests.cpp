/*
 * Covers a session worker's setup and state. A new worker gets its own working file under
 * WorkingCopy's folder, removed with its -wal and -shm companions on destruction, and starts with
 * every flag down. Each setter signals only real changes, except setShotlistReport, which signals
 * on every call. Separate workers have separate queues and identifiers, and every connection gets
 * REGEXP and the shotURL temp table. An opened worker reads its identifier from stored settings,
 * and ShotlistImport::fill refuses plain text and foreign SQLite files.
 */
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistImport.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "session_core/database/DocumentSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Platform::Sql::Database;

// The boolean constructor argument sets enableLiveFolders: true here, false in the last check.
TEST(SessionWorkerTest, ANewWorkerStartsOnAWorkingFileOfItsOwnWithEveryFlagDown) {
    Platform::assertMainThread();
    QString path;
    {
        SessionWorker worker(true);
        path = worker.dbQueue().path();
        EXPECT_TRUE(path.startsWith(WorkingCopy::folder() + QLatin1Char('/'))) << path.toStdString();
        EXPECT_TRUE(worker.dbQueue().hasReaders());
        EXPECT_EQ(worker.monitor().backlog().pendingLiveEvents(), 0);
    }
    // The working file goes with its worker, companions and all.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // Checked after the scope closes, so the worker's destruction is what removes the file and
        // its companions.
        EXPECT_FALSE(QFile::exists(path + suffix)) << suffix.toStdString();
    }
    SessionWorker worker(true);
    EXPECT_FALSE(worker.databaseURL());
    EXPECT_EQ(worker.window().navigation(),
              ContentViewSelection::section(ContentViewSelection::Kind::overview));
    EXPECT_TRUE(worker.enableLiveFolders());
    for (const bool flag : {worker.metadataScanned(), worker.forceOutputGeneration(),
                            worker.window().working(), worker.window().raised(WindowRequest::showSettings),
                            worker.window().raised(WindowRequest::presentFileImporter),
                            worker.window().raised(WindowRequest::presentShotImporter),
                            worker.window().raised(WindowRequest::presentReportExporter),
                            worker.window().raised(WindowRequest::presentWizard),
                            worker.window().raised(WindowRequest::runIndexing)}) {
        EXPECT_FALSE(flag);
    }
    EXPECT_FALSE(worker.monitor().watch().coordinator());
    EXPECT_FALSE(worker.reports().shotlistReport());
    ASSERT_TRUE(worker.operationProgress().progress());
    EXPECT_EQ(worker.operationProgress().progress()->value().completedUnitCount, 0);
    EXPECT_FALSE(worker.uuid().isNull());
    // The identifier was made up for the missing settings row, never stored.
    EXPECT_EQ(worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM documentSettings"));
    }),
              0);
    EXPECT_FALSE(SessionWorker(false).enableLiveFolders());
}

// For each flag, the sequence false, true, true, false must give 0, 1, 1 and then 2 signals, as
// repeating the current value emits nothing.
TEST(SessionWorkerTest, FlagsAnnounceOnlyChanges) {
    SessionWorker worker(false);
    using Setter = void (SessionWorker::*)(bool);
    using Signal = void (SessionWorker::*)();
    struct Case {
        Setter set;
        Signal changed;
        bool (SessionWorker::*get)() const;
    };
    const Case cases[] = {
        {&SessionWorker::setMetadataScanned, &SessionWorker::metadataScannedChanged,
         &SessionWorker::metadataScanned},
        {&SessionWorker::setEnableLiveFolders, &SessionWorker::enableLiveFoldersChanged,
         &SessionWorker::enableLiveFolders},
        {&SessionWorker::setForceOutputGeneration, &SessionWorker::forceOutputGenerationChanged,
         &SessionWorker::forceOutputGeneration},
    };
    for (const Case& item : cases) {
        QSignalSpy spy(&worker, item.changed);
        (worker.*item.set)(false);
        EXPECT_EQ(spy.count(), 0);
        (worker.*item.set)(true);
        (worker.*item.set)(true);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE((worker.*item.get)());
        (worker.*item.set)(false);
        EXPECT_EQ(spy.count(), 2);
    }
    // The window's requests, each raised alone.
    Platform::assertMainThread();
    WindowState& window = worker.window();
    // Each request is raised by its index cast to WindowRequest, and all other requests must stay
    // low, so raising one touches no other.
    for (std::size_t index = 0; index < windowRequestCount; ++index) {
        const auto request = static_cast<WindowRequest>(index);
        QSignalSpy spy(&window, &WindowState::requestChanged);
        window.setRaised(request, false);
        EXPECT_EQ(spy.count(), 0);
        window.setRaised(request, true);
        window.setRaised(request, true);
        ASSERT_EQ(spy.count(), 1) << index;
        EXPECT_EQ(spy.at(0).at(0).value<WindowRequest>(), request);
        for (std::size_t other = 0; other < windowRequestCount; ++other) {
            EXPECT_EQ(window.raised(static_cast<WindowRequest>(other)), other == index) << index << other;
        }
        // Lowered again so the next index starts with every request down.
        window.setRaised(request, false);
        EXPECT_EQ(spy.count(), 2);
    }
}

// Navigation starts on overview, so setting overview emits nothing; shot 3 twice emits once and
// shot 4 once more, 2 in all. Setting the current progress pointer emits nothing, a new one emits.
TEST(SessionWorkerTest, NavigationAndProgressAnnounceOnlyChanges) {
    Platform::assertMainThread();
    SessionWorker worker(false);
    QSignalSpy navigation(&worker.window(), &WindowState::navigationChanged);
    worker.window().setNavigation(ContentViewSelection::section(ContentViewSelection::Kind::overview));
    worker.window().setNavigation(ContentViewSelection::shot(3));
    worker.window().setNavigation(ContentViewSelection::shot(3));
    worker.window().setNavigation(ContentViewSelection::shot(4));
    EXPECT_EQ(navigation.count(), 2);

    QSignalSpy progress(&worker.operationProgress(), &OperationProgress::progressChanged);
    worker.operationProgress().setProgress(worker.operationProgress().progress());
    EXPECT_EQ(progress.count(), 0);
    worker.operationProgress().setProgress(Keelstone::Progress::make());
    EXPECT_EQ(progress.count(), 1);

    QSignalSpy report(&worker.reports(), &DocumentReports::shotlistReportChanged);
    worker.reports().setShotlistReport(nullptr);
    worker.reports().setShotlistReport(nullptr);
    // setShotlistReport emits even when the value is unchanged: nullptr twice gives 2 signals.
    EXPECT_EQ(report.count(), 2);
}

TEST(SessionWorkerTest, TwoWorkersHaveTheirOwnQueueAndIdentifier) {
    SessionWorker first(true);
    SessionWorker second(true);
    EXPECT_NE(&first.dbQueue(), &second.dbQueue());
    EXPECT_NE(first.uuid(), second.uuid());
    first.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
    });
    // The row inserted through the first queue is not visible to the second, so each worker has
    // its own database.
    EXPECT_EQ(second.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist"));
    }),
              0);
}

// REGEXP must work on the read and snapshot connections, and temp.shotURL must exist on a read
// connection; temp tables are per connection, so each connection has to create its own.
TEST(SessionWorkerTest, EveryConnectionHasRegexpAndTheShotFolderTable) {
    SessionWorker worker(false);
    const auto regexp = [](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT 'Shot 1/IMG_0001.IIQ' REGEXP '^Shot 1/.+\\.IIQ$'"));
    };
    EXPECT_EQ(worker.dbQueue().read(regexp), 1);
    // The read connections too, which observations and snapshots use.
    EXPECT_EQ(worker.dbQueue().readSnapshot(regexp), 1);
    EXPECT_NO_THROW(worker.dbQueue().read(
        [](Database& db) { db.fetchAll(QStringLiteral("SELECT * FROM temp.shotURL")); }));
}

TEST(SessionWorkerTest, AnOpenedWorkerTakesItsIdentifierFromTheStoredSettings) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.shotlist"));
    const QUuid stored = QUuid::createUuid();
    {
        SessionWorker made(false);
        // The settings row is saved with a chosen documentID, and the database is then backed up
        // to a file, which is what the opened worker reads.
        made.dbQueue().write([&](Database& db) {
            Keelstone::DocumentSettings settings;
            settings.documentID = stored;
            settings.save(db);
        });
        made.dbQueue().backup(path);
    }
    SessionWorker opened(QUrl::fromLocalFile(path), false);
    EXPECT_EQ(opened.uuid(), stored);
    // The opened worker's queue reports the given file's path, not a working-copy path.
    EXPECT_EQ(opened.dbQueue().path(), path);
}

// The import that makes an opened document's working copy, before any worker exists.
TEST(SessionWorkerTest, AnOpenedDocumentsImportRefusesWhatIsNoShotlist) {
    // Two inputs must fail with notAShotlist: a text file and a SQLite file holding only a photos
    // table. An empty copy target is written before each attempt and removed after it.
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("text.shotlist"));
    DocumentTesting::writeFile(text, "just some words, not a database at all");
    const QString foreign = folder.filePath(QStringLiteral("foreign.shotlist"));
    DocumentTesting::sqliteCli(foreign, QStringLiteral("CREATE TABLE photos (id INTEGER PRIMARY KEY);"));
    for (const QString& path : {text, foreign}) {
        const QString copy = folder.filePath(QStringLiteral("copy.shotlist"));
        DocumentTesting::writeFile(copy, {});
        try {
            ShotlistImport::fill(path, copy);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), ShotlistDocumentError::Kind::notAShotlist);
        }
        QFile::remove(copy);
    }
    // The foreign file still lists only its photos table, so the import left its source unchanged.
    EXPECT_EQ(DocumentTesting::sqliteCli(foreign, QStringLiteral(".tables")), QStringLiteral("photos"));
}

} // namespace
