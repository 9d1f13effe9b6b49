// The document database under a large capture: 100,000 capture-file rows written
// in one transaction, then the whole document backed up to a file (what saving a
// document does).

#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Platform::Sql;

namespace {

// 100,000 rows over 100 shots by index % 100, so each shot receives 1,000 files.
constexpr int captureFileCount = 100'000;

// An in-memory document with its schema and 100 shotlist rows, "Look 0" to "Look 99";
// insertCaptureFiles writes shotlistId as shot + 1, expecting these rows to hold ids 1 to 100.
std::unique_ptr<DatabaseQueue> preparedDocument() {
    auto queue = DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(*queue).prepare();
    queue->write([](Database& db) {
        for (int shot = 0; shot < 100; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES (?)"),
                       {QStringLiteral("Look %1").arg(shot)});
        }
    });
    return queue;
}

void insertCaptureFiles(DatabaseQueue& queue) {
    queue.write([](Database& db) {
        // One prepared statement is reused for every row, all inside a single write.
        auto statement = db.makeStatement(QStringLiteral(
            "INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId, exposureDate, "
            "exposureAperture, exposureShutterSpeed, exposureISO, metadataSource) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int index = 0; index < captureFileCount; ++index) {
            const int shot = index % 100;
            // Index 123 gives shot 23, path "Look 23/Look 23_000123.CR3", size 25,000,123, rating
            // 3, color tag 3, shotlistId 24 and an exposure date 123 s after start.
            statement->execute(
                {QStringLiteral("Look %1/Look %1_%2.CR3").arg(shot).arg(index, 6, 10, QLatin1Char('0')),
                 std::int64_t{25'000'000} + index, index % 6, index % 8, shot + 1, start.addSecs(index), 5.6,
                 1.0 / 125, 100, QStringLiteral("xmp")});
        }
    });
}

void BM_InsertCaptureFilesInOneWrite(benchmark::State& state) {
    for (auto _ : state) {
        // Timing pauses while the document is made and again while it is destroyed, so only the
        // inserts are measured.
        state.PauseTiming();
        auto queue = preparedDocument();
        state.ResumeTiming();
        insertCaptureFiles(*queue);
        state.PauseTiming();
        queue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * captureFileCount);
}
BENCHMARK(BM_InsertCaptureFilesInOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BackupToFile(benchmark::State& state) {
    // The populated document is built once; each iteration backs up the same 100,000 rows to the
    // same path.
    auto queue = preparedDocument();
    insertCaptureFiles(*queue);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Backup.shotlist"));
    for (auto _ : state) {
        queue->backup(path);
    }
    state.SetLabel(QStringLiteral("%1 capture files").arg(captureFileCount).toStdString());
}
BENCHMARK(BM_BackupToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
