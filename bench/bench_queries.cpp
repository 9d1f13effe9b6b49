// The shot overview of a shoot of 1,000 shots, 100,000 capture files and two
// output patterns (200,000 expected outputs, two thirds present), observed as the
// overview table observes it: the time from the commit of one new capture file to
// the delivery of the refetched overview on the main thread. Beside it, the fetch
// alone, and the same counts through correlated per-shot subqueries. And the splice
// that puts one new file into the kept "All Files" list of the 100,000 files (and
// takes it out again), beside the same in a list of 1,000. And the inspector's figures
// after the commit of one new file: the refresh from the commit's row changes, beside
// one observation per figure and a full fetch.

#include "ShootRows.h"
#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/ObservedQuery.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/queries/SortedRows.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/ShotInfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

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

// Commits one new capture file each iteration (of the next shot in turn, so that every
// shot keeps its size) and brings the inspector's figures of the whole document up to
// date from the commit's row changes, on the database queue's side alone. The window
// observes them twice (the inspector and the statistics); the anchor of 6 is one
// observation per figure, as the two views had before (count, size, colour tags and
// ratings; colour tags and ratings).
void BM_InspectorFiguresRefresh(benchmark::State& state) {
    Shoot& data = shoot();
    std::vector<CaptureFileTotalsQuery::Refresher> refreshers(
        std::size_t(state.range(0)), CaptureFileTotalsQuery::Refresher(CaptureFileTotalsQuery{}));
    // The database keeps its commit observers: this one outlives the benchmark.
    const auto changes = std::make_shared<std::vector<RowChange>>();
    std::vector<int> followers;
    data.queue->write([&](Database& db) {
        for (const auto& rows : CaptureFileTotalsQuery::Refresher::followedRows()) {
            followers.push_back(db.followRowChanges(rows));
        }
        db.addCommitObserver([changes](Database& committed, const TableSet&) {
            const auto& recorded = committed.committedRowChanges();
            changes->insert(changes->end(), recorded.changes.begin(), recorded.changes.end());
        });
    });
    data.queue->read([&](Database& db) {
        for (auto& refresher : refreshers) {
            refresher.fetch(db);
        }
    });
    for (auto _ : state) {
        changes->clear();
        const int file = data.nextFile++;
        data.queue->write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, 1000, 0, 0, ?)"),
                {QStringLiteral("Figures/%1.IIQ").arg(file), std::int64_t(1 + file % shotCount)});
        });
        const auto start = std::chrono::steady_clock::now();
        const bool refreshed = data.queue->read([&](Database& db) {
            bool all = true;
            for (auto& refresher : refreshers) {
                all = refresher.refresh(db, *changes).has_value() && all;
            }
            return all;
        });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!refreshed) {
            state.SkipWithError("the refresh fell back to a full fetch");
            break;
        }
        state.SetIterationTime(elapsed.count());
    }
    data.queue->write([&](Database& db) {
        for (const int follower : followers) {
            db.unfollowRowChanges(follower);
        }
    });
}
BENCHMARK(BM_InspectorFiguresRefresh)
    ->ArgName("observations")
    ->Arg(2)
    ->Arg(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// The anchor: the same figures read in full.
void BM_InspectorFiguresFetch(benchmark::State& state) {
    Shoot& data = shoot();
    CaptureFileTotalsQuery::Refresher refresher(CaptureFileTotalsQuery{});
    for (auto _ : state) {
        const auto figures = data.queue->read([&](Database& db) { return refresher.fetch(db); });
        benchmark::DoNotOptimize(figures.assignedCount);
    }
}
BENCHMARK(BM_InspectorFiguresFetch)->Unit(benchmark::kMillisecond);

double heapInUse() {
    ::malloc_trim(0);
    return double(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// One new file spliced into the middle of the kept "All Files" list and out again,
// each iteration one splice, on the database queue's side alone. The list is every
// file of the shoot, or every hundredth for the anchor of 1,000.
void BM_SpliceOfOneFile(benchmark::State& state) {
    Shoot& data = shoot();
    const std::size_t every = std::size_t(shotCount) * filesPerShot / std::size_t(state.range(0));
    const CaptureFileShotQuery query{std::nullopt, captureFileStatusDefaultSortOrder(), false};
    SortedRows<CaptureFileStatus, CaptureFileStatusKey> rows(sortTerms(query.sortOrder));
    {
        auto [all, allKeys] = recordsAndKeys<CaptureFileStatus>(data.queue->read([&](Database& db) {
            return query.fetchRows(db, data.outputPatterns, std::nullopt);
        }),
                                                                rows.terms());
        std::vector<CaptureFileStatus> kept;
        std::vector<SortKey> keptKeys;
        for (std::size_t index = 0; index < all.size(); index += every) {
            kept.push_back(std::move(all[index]));
            keptKeys.push_back(std::move(allKeys[index]));
        }
        rows.reset(std::move(kept), std::move(keptKeys));
    }
    const RowSnapshot<CaptureFileStatus> first = rows.snapshot();
    CaptureFileStatus added = first[first.size() / 2];
    added.captureFile.id = 1'000'000'000;
    added.captureFile.path += QStringLiteral("_new");
    // Its values of the sort order's columns: path, colour tag, rating, size.
    const SortKey addedKey{added.captureFile.path, std::int64_t(added.captureFile.colorTag),
                           std::int64_t(added.captureFile.starRating), added.captureFile.fileSize};
    const std::vector<std::int64_t> ids{added.id()};
    const auto splice = [&](bool insert) {
        const auto& next = insert ? rows.splice(ids, {added}, {addedKey}) : rows.splice(ids, {}, {});
        return next.edit() && next.size() == first.size() + (insert ? 1 : 0);
    };
    // The first splice builds the id index: the heap it leaves in use once the file is
    // out again, the index and the chunk made anew.
    const double heldBefore = heapInUse();
    if (!splice(true) || !splice(false)) {
        state.SkipWithError("the splice did not give the list with the file");
        return;
    }
    const double firstSpliceHeld = heapInUse() - heldBefore;
    bool insert = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!splice(insert)) {
            state.SkipWithError("the splice did not give the list with the file");
            break;
        }
        insert = !insert;
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["rows"] = double(first.size());
    state.counters["first_splice_MiB"] = firstSpliceHeld;
    state.counters["splice_us"] =
        elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_SpliceOfOneFile)->Arg(100'000)->Arg(1'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
