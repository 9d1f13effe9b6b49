/*
 * Builds test document databases with the same configuration and preparation as SessionRepository,
 * and reads the captureFile table back as one pipe-joined string per row, so tests can compare
 * whole rows at once.
 */
#include "session_core/indexing/tests/DocumentFixture.h"

#include "session_core/database/SessionRepository.h"

namespace IndexingTesting {

std::unique_ptr<Platform::Sql::DatabaseQueue> preparedDocument(const QString& path) {
    // An empty path gives an in-memory queue; any other path gives a database in that file. Both
    // use the repository's configuration.
    auto queue = path.isEmpty()
                     ? Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration())
                     : std::make_unique<Platform::Sql::DatabaseQueue>(
                           path, Keelstone::SessionRepository::configuration());
    // The repository prepares the database before the queue is returned, so callers never see an
    // unprepared database.
    Keelstone::SessionRepository(*queue).prepare();
    return queue;
}

QStringList captureFileRows(Platform::Sql::DatabaseQueue& queue) {
    const auto rows = queue.read([](Platform::Sql::Database& db) {
        // ifnull turns a null metadataSource or shotlistId into "-", because concatenating a SQL
        // NULL would make the whole row NULL.
        return db.fetchValues<QString>(QStringLiteral(
            "SELECT path || '|' || fileSize || '|' || starRating || '|' || colorTag || '|' || "
            "ifnull(metadataSource, '-') || '|' || ifnull(shotlistId, '-') FROM captureFile ORDER BY path"));
    });
    return QStringList(rows.begin(), rows.end());
}

} // namespace IndexingTesting
