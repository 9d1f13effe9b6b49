// The shot overview of a shoot of 1,000 shots, 100,000 capture files and two
// output patterns (200,000 expected outputs, two thirds present), observed as the
// overview table observes it: the time from the commit of one new capture file to
// the delivery of the refetched overview on the main thread. Beside it, the fetch
// alone, and the same counts through correlated per-shot subqueries.

#include "ShootRows.h"
#include "app/data/DefaultSortOrders.h"
#include "app/data/ObservedQuery.h"
#include "app/data/ShotInfoQuery.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/ShotInfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace Tessery;

namespace {

constexpr int shotCount = 1000;
constexpr int filesPerShot = 100;

struct Shoot {
    QTemporaryDir folder;
    std::unique_ptr<DatabaseQueue> queue;
    std::vector<MatchingPattern> outputPatterns;
    int nextFile = 0;
};

Shoot& shoot() {
    static Shoot instance = [] {
        Shoot made;
        made.queue = std::make_unique<DatabaseQueue>(made.folder.filePath(QStringLiteral("Shoot.shotlist")),
                                                     SessionRepository::configuration());
        SessionRepository(*made.queue).prepare();
        made.outputPatterns = made.queue->write([](Database& db) {
            std::vector<MatchingPattern> patterns{
                MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"), true, false,
                                        db),
                MatchingPattern::create(QStringLiteral("Web \"small\""), QStringLiteral("{Filename}"), true,
                                        false, db)};
            BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
            return patterns;
        });
        return made;
    }();
    return instance;
}

// From the commit of one new capture file of shot 500 to the delivery of the
// refetched overview on the main thread.
void BM_ShotOverviewRefetchAfterInsert(benchmark::State& state) {
    Shoot& data = shoot();
    int deliveries = 0;
    std::size_t rows = 0;
    const auto cancellable = observe(ShotInfoQuery{shotInfoDefaultSortOrder()}, *data.queue,
                                     [&](const ShotInfoQuery::Value& value) {
                                         ++deliveries;
                                         rows = value.size();
                                     });
    const auto waitFor = [&](int count) {
        while (deliveries < count) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    waitFor(1);
    for (auto _ : state) {
        const int expected = deliveries + 1;
        data.queue->write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, 1000, 0, 0, 500)"),
                {QStringLiteral("Look 500/New_%1.IIQ").arg(data.nextFile++)});
        });
        // The refetch runs on the queue once the write's access has ended.
        const auto start = std::chrono::steady_clock::now();
        waitFor(expected);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_ShotOverviewRefetchAfterInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The overview's fetch alone, as the observation runs it on the queue.
void BM_ShotOverviewFetch(benchmark::State& state) {
    Shoot& data = shoot();
    const ShotInfoQuery query{shotInfoDefaultSortOrder()};
    for (auto _ : state) {
        const auto rows = data.queue->read([&](Database& db) { return query.fetch(db); });
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_ShotOverviewFetch)->Unit(benchmark::kMillisecond);

// The same counts through one correlated subquery per shot and count.
void BM_ShotOverviewCorrelatedSubqueries(benchmark::State& state) {
    Shoot& data = shoot();
    const auto request = ShotInfo::request(data.outputPatterns)
                             .order(orderingTerms(shotInfoDefaultSortOrder(), Shot::databaseTableName));
    for (auto _ : state) {
        const auto rows = data.queue->read([&](Database& db) { return request.fetchAll(db); });
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_ShotOverviewCorrelatedSubqueries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
