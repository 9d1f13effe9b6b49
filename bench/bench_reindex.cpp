// Index Capture Folder as the window runs it: through the worker, on an open document of
// 1,000 shots and 100,000 files in its WAL working file, with the window's observed
// queries attached (the overview, a shot's files, All Files, the sidebar's two, the
// inspector's figures, the published counts), three times in a row; then Read Metadata
// and Index Output Folder the same way. Anchor: the engine's own phases in the same
// run, on an in-memory document of the same shoot: the walk, the index, the shot
// assignment and the metadata pass (read and save), and the output-folder index.
//
// Size: TESSERY_BENCH_INDEX_FILES RAW files (default 100,000), 100 to a shot folder.

#include "CaptureFolderGenerator.h"
#include "IndexedShoot.h"
#include "MainLoopTurns.h"
#include "PrivateHome.h"
#include "SizeFromEnvironment.h"
#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <future>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Sql::Database;
using Platform::Sql::DatabaseQueue;
using namespace Tessery;

constexpr int filesPerShot = 100;

const int indexFiles = BenchSupport::sizeFromEnvironment("TESSERY_BENCH_INDEX_FILES", 100'000);

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

const QString& captureFolder() {
    static QTemporaryDir folder;
    static const bool generated =
        BenchSupport::generateCaptureFolder(folder.path(), indexFiles, filesPerShot);
    static const QString path = generated ? folder.path() : QString();
    return path;
}

void fillShoot(DatabaseQueue& queue, const QString& folder) {
    BenchSupport::fillIndexedShoot(queue, folder, indexFiles, filesPerShot);
}

// The engine's phases, each on its own, on an in-memory document of the same shoot.
struct EnginePhases {
    double walk = 0;
    double index = 0;
    double assignment = 0;
    double metadata = 0;
    // Not one of the index's phases: the anchor of Index Output Folder.
    double outputIndex = 0;
    double sum() const { return index + assignment + metadata; }
};

EnginePhases enginePhases(const QString& folder) {
    auto queue = DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(*queue).prepare();
    fillShoot(*queue, folder);
    Keelstone::DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(folder);
    const Keelstone::CaptureFolderIndexer indexer(settings);
    std::shared_ptr<Keelstone::Progress> progress;
    EnginePhases phases;
    auto start = Clock::now();
    benchmark::DoNotOptimize(indexer.scanCaptureFolder(progress));
    phases.walk = milliseconds(Clock::now() - start);
    queue->write([&](Database& db) {
        Keelstone::FoundOutputs found = Keelstone::foundOutputs(db);
        start = Clock::now();
        indexer.indexCaptureFolder(db, progress);
        phases.index = milliseconds(Clock::now() - start);
        start = Clock::now();
        const Keelstone::ShotUpdater updater(db, Keelstone::sessionTokenManager(), std::nullopt);
        updater.updateShotlist(db, progress, true, std::move(found));
        phases.assignment = milliseconds(Clock::now() - start);
    });
    start = Clock::now();
    const Keelstone::MetadataReader reader =
        queue->read([&](Database& db) { return Keelstone::MetadataReader(settings, db); });
    const std::vector<Keelstone::CaptureFile> read = reader.readMetadata(progress);
    queue->write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(read, db); });
    phases.metadata = milliseconds(Clock::now() - start);
    queue->write([&](Database& db) {
        start = Clock::now();
        const Keelstone::OutputFolderIndexer outputIndexer(db, false, std::nullopt);
        outputIndexer.indexOutputFolder(db, Keelstone::sessionTokenManager(), progress);
        phases.outputIndex = milliseconds(Clock::now() - start);
    });
    return phases;
}

// An open document with its window's observers on the main thread.
struct ObservedDocument {
    SessionWorker worker{false};
    QueryObserver<ShotInfoQuery> overview{worker.dbQueue()};
    QueryObserver<CaptureFileShotQuery> shotFiles{worker.dbQueue()};
    QueryObserver<CaptureFileShotQuery> allFiles{worker.dbQueue()};
    QueryObserver<ShotQuery> sidebarTree{worker.dbQueue()};
    QueryObserver<ShotQuery> sidebarControls{worker.dbQueue()};
    QueryObserver<CaptureFileTotalsQuery> inspectorTotals{worker.dbQueue()};
    QueryObserver<CaptureFileTotalsQuery> statsTotals{worker.dbQueue()};
    QueryObserver<CaptureFileUnassignedShotCount> unassigned{worker.dbQueue()};
    QueryObserver<CaptureFileMissingOutputCount> missingOutput{worker.dbQueue()};
    QueryObserver<OutputFileFileCountQuery> outputCount{worker.dbQueue()};
    QueryObserver<ShotlistCountsQuery> shotlistCounts{worker.dbQueue()};

    explicit ObservedDocument(const QString& folder) {
        fillShoot(worker.dbQueue(), folder);
        Platform::assertMainThread();
        worker.observeShotlistCounts();
        const std::int64_t shot = worker.dbQueue()
                                      .read([](Database& db) {
                                          return db.fetchValue<std::int64_t>(QStringLiteral(
                                              "SELECT id FROM shotlist ORDER BY id LIMIT 1 OFFSET 6"));
                                      })
                                      .value_or(0);
        overview.setQuery(ShotInfoQuery{shotInfoDefaultSortOrder()});
        shotFiles.setQuery(CaptureFileShotQuery{shot, captureFileStatusDefaultSortOrder(), false});
        allFiles.setQuery(CaptureFileShotQuery{std::nullopt, captureFileStatusDefaultSortOrder(), false});
        sidebarTree.setQuery(ShotQuery{});
        sidebarControls.setQuery(ShotQuery{});
        inspectorTotals.setQuery(CaptureFileTotalsQuery{});
        statsTotals.setQuery(CaptureFileTotalsQuery{});
        unassigned.setQuery(CaptureFileUnassignedShotCount{});
        missingOutput.setQuery(CaptureFileMissingOutputCount{});
        outputCount.setQuery(OutputFileFileCountQuery{});
        shotlistCounts.setQuery(ShotlistCountsQuery{});
        const auto limit = Clock::now() + std::chrono::minutes(2);
        BenchSupport::runUntil([&] {
            return Clock::now() >= limit ||
                   (overview.deliveries() > 0 && allFiles.deliveries() > 0 && shotFiles.deliveries() > 0 &&
                    sidebarTree.deliveries() > 0 && inspectorTotals.deliveries() > 0 &&
                    shotlistCounts.deliveries() > 0);
        });
    }
};

// Runs one long operation of the worker while the main thread takes the observers'
// deliveries: its wall time until it lowers the worker's working flag (as the window's
// progress sheet goes), and the longest turn of the main thread's loop meanwhile.
struct OperationTime {
    double ms = 0;
    double longestTurnMs = 0;
};

OperationTime timed(SessionWorker& worker, const std::function<std::shared_future<void>()>& start) {
    OperationTime result;
    const auto begin = Clock::now();
    const std::shared_future<void> done = start();
    result.longestTurnMs = BenchSupport::runUntil([&] { return !worker.window().working(); });
    result.ms = milliseconds(Clock::now() - begin);
    // The rest of the task and the deliveries of its last commit, outside the time.
    BenchSupport::runUntil(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    BenchSupport::settle(std::chrono::milliseconds(500));
    return result;
}

void BM_ReindexInWindow(benchmark::State& state) {
    const QString folder = captureFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    for (auto _ : state) {
        const EnginePhases engine = enginePhases(folder);
        ObservedDocument document(folder);
        std::vector<OperationTime> runs;
        for (int run = 0; run < 3; ++run) {
            runs.push_back(
                timed(document.worker, [&] { return document.worker.indexing().indexCaptureFolder(); }));
        }
        const OperationTime metadata =
            timed(document.worker, [&] { return document.worker.indexing().scanMetadata(); });
        const OperationTime outputs =
            timed(document.worker, [&] { return document.worker.indexing().indexOutputFolder(); });
        const std::int64_t files = document.worker.dbQueue().read([](Database& db) {
            return db
                .fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE shotlistId IS "
                                   "NOT NULL AND metadataSource IS NOT NULL"))
                .value_or(0);
        });
        if (files != indexFiles) {
            state.SkipWithError("the index did not assign and read every file");
        }
        state.counters["files"] = double(files);
        state.counters["walk_ms"] = engine.walk;
        state.counters["index_ms"] = engine.index;
        state.counters["assign_ms"] = engine.assignment;
        state.counters["metadata_ms"] = engine.metadata;
        state.counters["engine_ms"] = engine.sum();
        double slowest = 0;
        double longestTurn = 0;
        for (std::size_t run = 0; run < runs.size(); ++run) {
            state.counters["run" + std::to_string(run + 1) + "_ms"] = runs[run].ms;
            slowest = std::max(slowest, runs[run].ms);
            longestTurn = std::max(longestTurn, runs[run].longestTurnMs);
        }
        state.counters["slowest_ms"] = slowest;
        state.counters["longest_turn_ms"] = longestTurn;
        state.counters["read_metadata_ms"] = metadata.ms;
        state.counters["output_index_ms"] = outputs.ms;
        state.counters["engine_output_index_ms"] = engine.outputIndex;
    }
}
BENCHMARK(BM_ReindexInWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    return BenchSupport::runInPrivateHome<QCoreApplication>(argc, argv);
}
