#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/ValueObservation.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Platform::Sql;

namespace {

// A database file with readers beside its writer, and a table of shots.
struct WalFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("working.shotlist"));
    std::unique_ptr<DatabaseQueue> queue;

    WalFile() {
        Configuration configuration;
        configuration.readerCount = 2;
        queue = std::make_unique<DatabaseQueue>(path, configuration);
        queue->write([](Database& db) {
            db.execute(QStringLiteral("CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT);"
                                      "CREATE TABLE other (x)"));
        });
    }

    std::int64_t shots() {
        return queue
            ->readSnapshot([](Database& db) {
                return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot"));
            })
            .value_or(-1);
    }
};

void insertShot(DatabaseQueue& queue) {
    queue.write([](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('a')")); });
}

QByteArray header(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.read(100);
}

} // namespace

TEST(ReaderPool, AReadFinishesWhileAWriteTransactionIsOpen) {
    WalFile file;
    insertShot(*file.queue);
    std::promise<void> writing;
    std::promise<void> release;
    auto write = std::async(std::launch::async, [&] {
        file.queue->write([&](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('b')"));
            writing.set_value();
            release.get_future().wait();
        });
    });
    writing.get_future().wait();
    // The write holds its transaction open: the snapshot is the last commit.
    EXPECT_EQ(file.shots(), 1);
    release.set_value();
    write.get();
    EXPECT_EQ(file.shots(), 2);
}

TEST(ReaderPool, ObservationsFetchBesideAnOpenWriteAndCoalesceCommits) {
    WalFile file;
    std::atomic<int> fetches = 0;
    std::promise<void> fetchStarted;
    std::shared_future<void> releaseFetch;
    std::promise<void> release;
    std::atomic<bool> holdSecondFetch = false;
    std::vector<std::int64_t> values;
    ValueObservation<std::int64_t> observation([&](ReadOnlyDatabase db) {
        const int number = ++fetches;
        if (number == 2 && holdSecondFetch) {
            fetchStarted.set_value();
            release.get_future().wait();
        }
        return fetchValue<std::int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
    });
    holdSecondFetch = true;
    auto cancellable =
        observation.start(*file.queue, [&](const std::int64_t& value) { values.push_back(value); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));

    // The second fetch blocks; the commits meanwhile lead to one more fetch only.
    insertShot(*file.queue);
    fetchStarted.get_future().wait();
    for (int index = 0; index < 20; ++index) {
        insertShot(*file.queue);
    }
    file.queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO other VALUES (1)")); });
    release.set_value();
    // The second fetch may already read all 21 rows; the third, for the commits made while
    // it was held, is then still to come. Each fetch delivers, so three values mean three
    // fetches have ended.
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(values.size(), 3U);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 21);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(ReaderPool, ImmediateObservationReadsWithoutWaitingForTheWriter) {
    WalFile file;
    insertShot(*file.queue);
    std::promise<void> writing;
    std::promise<void> release;
    auto write = std::async(std::launch::async, [&] {
        file.queue->write([&](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('b')"));
            writing.set_value();
            release.get_future().wait();
        });
    });
    writing.get_future().wait();
    std::vector<std::int64_t> values;
    auto cancellable =
        ValueObservation<std::int64_t>([](ReadOnlyDatabase db) {
            return fetchValue<std::int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
        })
            .start(
                *file.queue, [&](const std::int64_t& value) { values.push_back(value); }, {},
                ValueObservation<std::int64_t>::Scheduling::immediate);
    EXPECT_EQ(values, std::vector<std::int64_t>{1});
    // The commit made after the first snapshot and before the observer was registered
    // is not missed.
    release.set_value();
    write.get();
    ASSERT_TRUE(Testing::waitUntil([&] { return values.back() == 2; }));
}

TEST(ReaderPool, BackupOfAWalDatabaseIsOneFileInRollbackJournalMode) {
    WalFile file;
    insertShot(*file.queue);
    ASSERT_EQ(header(file.path).at(18), 2);

    QTemporaryDir saved;
    const QString toFile = saved.filePath(QStringLiteral("saved.shotlist"));
    file.queue->backup(toFile);
    // Through a snapshot held in RAM, as a document saves.
    auto snapshot = DatabaseQueue::inMemory();
    file.queue->backup(*snapshot);
    const QString throughSnapshot = saved.filePath(QStringLiteral("snapshot.shotlist"));
    {
        DatabaseQueue destination(throughSnapshot);
        snapshot->backup(destination);
    }
    for (const QString& path : {toFile, throughSnapshot}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = header(path);
        EXPECT_EQ(bytes.at(18), 1);
        EXPECT_EQ(bytes.at(19), 1);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        DatabaseQueue reopened(path);
        EXPECT_EQ(reopened.read([](Database& db) {
            return db.fetchValue<QString>(QStringLiteral("PRAGMA journal_mode"));
        }),
                  QStringLiteral("delete"));
        EXPECT_EQ(reopened.read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shot"));
        }),
                  1);
    }
}

// A read connection is opened read-only: code that lifts its query_only still cannot
// write the file through it.
TEST(ReaderPool, AReadConnectionCannotWriteTheFile) {
    WalFile file;
    insertShot(*file.queue);
    const auto lifted = [](Database& db) {
        EXPECT_EQ(sqlite3_db_readonly(db.handle(), "main"), 1);
        db.execute(QStringLiteral("PRAGMA query_only = 0"));
        db.execute(QStringLiteral("UPDATE shot SET name = 'renamed'"));
    };
    try {
        file.queue->readSnapshot(lifted);
        ADD_FAILURE() << "a read connection wrote the file";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_READONLY) << error.message().toStdString();
    }
    EXPECT_EQ(file.queue->read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shot"));
    }),
              QStringLiteral("a"));
}

// The error of a read refused on a reader is read and freed by the caller, never still
// held by the reader then: ThreadSanitizer's run tells the two apart.
TEST(ReaderPool, ARefusedReadsErrorBelongsToItsCallerAlone) {
    WalFile file;
    insertShot(*file.queue);
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            file.queue->readSnapshot(
                [](Database& db) { db.execute(QStringLiteral("UPDATE shot SET name = 'renamed'")); });
            ADD_FAILURE() << "a read connection wrote the file";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string_view(error.what()), std::string_view());
        }
    }
}
