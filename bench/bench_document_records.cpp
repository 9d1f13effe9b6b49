// The document records over a shoot of 200 shots with 50 capture files each and
// two output patterns (20,000 expected outputs, about two thirds present): the
// capture-file status request the file tables observe, the shot overview rows,
// a status update of every shot (what a full re-index ends with) and the shots in
// matching order.

#include "ShootRows.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotInfo.h"

#include <benchmark/benchmark.h>

using namespace Platform::Sql;
using namespace Keelstone;

namespace {

constexpr int shotCount = 200;
constexpr int filesPerShot = 50;

// Pairs the in-memory session database with the two output patterns that the status and overview
// requests are built from.
struct Shoot {
    std::unique_ptr<DatabaseQueue> queue;
    std::vector<MatchingPattern> outputPatterns;
};

// Built once, on the first call, by the static initializer. The schema is prepared before the
// write, and the write creates both output patterns and then 200 shots of 50 capture files each.
// The patterns are returned out of the transaction, so every benchmark uses the same objects and
// the same rows.
Shoot& shoot() {
    static Shoot instance = [] {
        Shoot made;
        made.queue = DatabaseQueue::inMemory(SessionRepository::configuration());
        SessionRepository(*made.queue).prepare();
        made.outputPatterns = made.queue->write([](Database& db) {
            std::vector<MatchingPattern> patterns{
                MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Shot shotName}/j"), true,
                                        false, db),
                MatchingPattern::create(QStringLiteral("Web \"small\""), QStringLiteral("{Shot shotName}/w"),
                                        true, false, db)};
            BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
            return patterns;
        });
        return made;
    }();
    return instance;
}

void BM_CaptureFileStatusRequest(benchmark::State& state) {
    Shoot& data = shoot();
    // Requests are built outside the loop, so each iteration times only the fetch inside a read.
    const auto unordered = CaptureFile::fileStatus(data.outputPatterns);
    // A nonzero argument adds the path ordering to the same request, so both variants fetch the
    // same rows.
    const auto request = state.range(0) != 0 ? unordered.orderByPath() : unordered;
    for (auto _ : state) {
        const auto rows = data.queue->read([&](Database& db) { return request.fetchAll(db); });
        benchmark::DoNotOptimize(rows.size());
    }
    // Items are capture files: 200 × 50 = 10,000 per iteration.
    state.SetItemsProcessed(state.iterations() * shotCount * filesPerShot);
}
// Argument 1: ordered by path under the localized collation; 0: as the request yields.
BENCHMARK(BM_CaptureFileStatusRequest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShotInfoRequest(benchmark::State& state) {
    Shoot& data = shoot();
    // Built once from the same two patterns; the loop then times fetching the 200 overview rows.
    const auto request = ShotInfo::request(data.outputPatterns);
    for (auto _ : state) {
        const auto rows = data.queue->read([&](Database& db) { return request.fetchAll(db); });
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * shotCount);
}
BENCHMARK(BM_ShotInfoRequest)->Unit(benchmark::kMillisecond);

void BM_UpdateEveryShotStatus(benchmark::State& state) {
    Shoot& data = shoot();
    for (auto _ : state) {
        data.queue->write([](Database& db) {
            // Every shot is fetched and updated inside one write per iteration. Iterations run on
            // the same database, so each starts from what the previous one left.
            for (Shot& shot : Shot::all().fetchAll(db)) {
                shot.updateStatus(db);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * shotCount);
}
BENCHMARK(BM_UpdateEveryShotStatus)->Unit(benchmark::kMillisecond);

void BM_ShotsInMatchingOrder(benchmark::State& state) {
    Shoot& data = shoot();
    // Only the ordered fetch is timed: 200 rows per fetch, reported in microseconds because it is
    // small.
    const auto request = Shot::all().orderByName();
    for (auto _ : state) {
        const auto shots = data.queue->read([&](Database& db) { return request.fetchAll(db); });
        benchmark::DoNotOptimize(shots.size());
    }
    state.SetItemsProcessed(state.iterations() * shotCount);
}
BENCHMARK(BM_ShotsInMatchingOrder)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
