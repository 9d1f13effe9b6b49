#include "platform/sql/DatabaseQueue.h"

#include <QFile>
#include <sqlite3.h>

namespace Platform::Sql {

namespace {

QString queueName(const Configuration& configuration) {
    QString name = QStringLiteral("photo.vantmere.Tessery.database");
    if (!configuration.label.isEmpty()) {
        name += QLatin1Char('.') + configuration.label;
    }
    return name;
}

bool isFile(const QString& path) {
    return !path.isEmpty() && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file:"));
}

// Past this many pages in the log the writer copies it back into the file.
constexpr int walCheckpointPages = 4000;

} // namespace

void DatabaseQueueCore::asyncRead(std::function<void(Database*, std::exception_ptr)> body, bool onWriter) {
    if (readers && !onWriter) {
        readers->async(std::move(body));
        return;
    }
    queue->async([this, body = std::move(body)] {
        if (!db) {
            body(nullptr, std::make_exception_ptr(
                              DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is closed"))));
            return;
        }
        db->execute(QStringLiteral("PRAGMA query_only = 1"));
        struct Restore {
            Database& db;
            ~Restore() {
                try {
                    db.execute(QStringLiteral("PRAGMA query_only = 0"));
                } catch (...) {
                }
            }
        } restore{*db};
        body(db.get(), nullptr);
    });
}

DatabaseQueue::DatabaseQueue(const QString& path, Configuration configuration)
    : m_path(path)
    , m_core(std::make_shared<DatabaseQueueCore>()) {
    m_core->queue = std::make_unique<SerialQueue>(queueName(configuration));
    m_core->queue->sync([&] {
        m_core->db = std::make_unique<Database>(path, configuration);
        m_core->db->addCommitObserver(
            [core = m_core.get()](Database&, const TableSet&) { core->commits.fetch_add(1); });
    });
    if (configuration.readerCount > 0 && !configuration.readonly && isFile(path)) {
        openReaders(configuration);
    }
}

void DatabaseQueue::openReaders(const Configuration& configuration) {
    const bool wal = writeWithoutTransaction([](Database& db) {
        const auto mode = db.fetchValue<QString>(QStringLiteral("PRAGMA journal_mode = WAL"));
        if (mode != QStringLiteral("wal")) {
            return false;
        }
        // A private working file: a crash loses it anyway, so commits need not wait for
        // the disk, only stay atomic.
        db.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        db.execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(walCheckpointPages));
        // Each live event is a savepoint: the pages it changes first go to a journal of
        // the savepoint, which past 64 KiB would be a file written for every event.
        db.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        return true;
    });
    // Without WAL (a file system without shared memory) readers would wait for writes.
    if (wal) {
        m_core->readers = std::make_shared<ReaderPool>(m_path, configuration, configuration.readerCount);
    }
}

std::unique_ptr<DatabaseQueue> DatabaseQueue::inMemory(Configuration configuration) {
    return std::make_unique<DatabaseQueue>(QStringLiteral(":memory:"), std::move(configuration));
}

DatabaseQueue::~DatabaseQueue() {
    // The connection closes on its own thread, after the tasks already posted; the
    // readers after it, so that no commit asks them for a read any more.
    m_core->queue->sync([core = m_core.get()] { core->db.reset(); });
    if (m_core->readers) {
        m_core->readers->close();
    }
}

Database& DatabaseQueue::enter() {
    if (!m_core->db) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is closed"));
    }
    if (m_core->accessDepth > 0) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("database accesses are not reentrant"));
    }
    ++m_core->accessDepth;
    return *m_core->db;
}

void DatabaseQueue::backup(DatabaseQueue& destination) {
    const auto copy = [&](Database& source) {
        destination.writeWithoutTransaction([&](Database& target) {
            source.backup(target);
            if (!destination.hasReaders()) {
                // The copy of a WAL database says WAL in its header; a file stays one
                // self-contained file.
                target.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
            }
        });
    };
    if (m_core->readers) {
        readSnapshot(copy);
    } else {
        writeWithoutTransaction(copy);
    }
}

void DatabaseQueue::backup(const QString& path) {
    const auto copy = [&](Database& source) {
        sqlite3* target = nullptr;
        const QByteArray vfs = source.configuration().vfs.toUtf8();
        const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                           vfs.isEmpty() ? nullptr : vfs.constData());
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(target, &sqlite3_close_v2);
        if (result != SQLITE_OK) {
            throw DatabaseError(target != nullptr ? sqlite3_extended_errcode(target) : result,
                                target != nullptr ? QString::fromUtf8(sqlite3_errmsg(target)) : QString(), {},
                                path);
        }
        sqlite3_extended_result_codes(target, 1);
        source.backup(target);
        char* message = nullptr;
        if (sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            throw DatabaseError(sqlite3_extended_errcode(target), text, {}, path);
        }
    };
    if (m_core->readers) {
        readSnapshot(copy);
    } else {
        writeWithoutTransaction(copy);
    }
}

} // namespace Platform::Sql
