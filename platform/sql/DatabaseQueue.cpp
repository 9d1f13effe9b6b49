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

} // namespace

DatabaseQueue::DatabaseQueue(const QString& path, Configuration configuration)
    : m_path(path)
    , m_core(std::make_shared<DatabaseQueueCore>()) {
    m_core->queue = std::make_unique<SerialQueue>(queueName(configuration));
    m_core->queue->sync([&] { m_core->db = std::make_unique<Database>(path, std::move(configuration)); });
}

std::unique_ptr<DatabaseQueue> DatabaseQueue::inMemory(Configuration configuration) {
    return std::make_unique<DatabaseQueue>(QStringLiteral(":memory:"), std::move(configuration));
}

DatabaseQueue::~DatabaseQueue() {
    // The connection closes on its own thread, after the tasks already posted.
    m_core->queue->sync([core = m_core.get()] { core->db.reset(); });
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
    writeWithoutTransaction([&](Database& source) {
        destination.writeWithoutTransaction([&](Database& target) { source.backup(target); });
    });
}

void DatabaseQueue::backup(const QString& path) {
    writeWithoutTransaction([&](Database& source) {
        sqlite3* target = nullptr;
        const int result =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(target, &sqlite3_close_v2);
        if (result != SQLITE_OK) {
            throw DatabaseError(target != nullptr ? sqlite3_extended_errcode(target) : result,
                                target != nullptr ? QString::fromUtf8(sqlite3_errmsg(target)) : QString());
        }
        sqlite3_extended_result_codes(target, 1);
        source.backup(target);
    });
}

} // namespace Platform::Sql
