/*
 * Sets up a test bench for batch writing: a prepared in-memory session database, a writer over a
 * temporary capture folder, and a batch writer that shares that database queue and a clock.
 * Helpers write placeholder RAW files and turn them into live work. Others count rows by SQL and
 * cap the database's page count, so a write can be made to fail for want of space.
 */
#include "app/live/tests/BatchFixture.h"

#include "platform/sql/Database.h"
#include "session_core/database/SessionRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LiveTesting {

namespace {

// Each fixture gets its own in-memory database with the session schema prepared, so no rows carry
// over between tests.
std::unique_ptr<Platform::Sql::DatabaseQueue> preparedDocument() {
    auto queue = Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(*queue).prepare();
    return queue;
}

// Ends the folder path with a slash, the form both the writer and the events are given.
QString folderPath(const QTemporaryDir& folder) {
    return folder.path() + QLatin1Char('/');
}

} // namespace

BatchFixture::BatchFixture()
    : queue(preparedDocument())
    , writer(folderPath(folder), std::nullopt, std::nullopt, std::nullopt, *queue)
    , batchWriter(*queue, writer, clock) {}

BatchFixture::~BatchFixture() = default;

QUrl BatchFixture::url(const QString& relativePath) const {
    return QUrl::fromLocalFile(folder.filePath(relativePath));
}

QUrl BatchFixture::writeRaw(const QString& relativePath) {
    const QString path = folder.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(512, 'r'));
    }
    return QUrl::fromLocalFile(path);
}

// Files are numbered from 1 and zero-padded to four digits, so index 7 gives A/A_0007.IIQ. With
// events, each file becomes a created-file stream event whose id is its index; otherwise it is a
// plain add of the file.
std::deque<Tessery::LiveWork> BatchFixture::rawFiles(int count, bool events) {
    std::deque<Tessery::LiveWork> work;
    for (int index = 1; index <= count; ++index) {
        const QUrl file = writeRaw(QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')));
        work.push_back(events ? Tessery::LiveWork::of({file,
                                                       Driftwatch::StreamEventFlag::itemCreated |
                                                           Driftwatch::StreamEventFlag::itemIsFile,
                                                       static_cast<std::uint64_t>(index)},
                                                      {folderPath(folder), true})
                              : Tessery::LiveWork::file(Tessery::LiveEventPlan::Kind::add, file));
    }
    return work;
}

// Returns -1 when the read yields no value.
int BatchFixture::count(const QString& sql) {
    return static_cast<int>(
        queue->read([&](Platform::Sql::Database& db) { return db.fetchValue<std::int64_t>(sql); })
            .value_or(-1));
}

void BatchFixture::execute(const QString& sql) {
    queue->write([&](Platform::Sql::Database& db) { db.execute(sql); });
}

// With full, max_page_count is set to the current page count, so a write that needs a new page
// fails as on a full disk. Otherwise the cap is raised to a billion pages.
void BatchFixture::limitPages(bool full) {
    queue->writeWithoutTransaction([full](Platform::Sql::Database& db) {
        const std::int64_t pages =
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1'000'000'000));
    });
}

} // namespace LiveTesting
