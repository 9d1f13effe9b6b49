// The capture-folder watcher on a real folder: how long a RAW file takes from its
// close to its committed row, and how long a burst of files takes to be absorbed.

#include "PrivateHome.h"
#include "app/document/SessionWorker.h"
#include "app/document/StorageCoordinator.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Sql::Database;

// A worker watching a new capture folder with one shot "A" and one output pattern.
struct WatchedFolder {
    QTemporaryDir capture;
    Tessery::SessionWorker worker{true};

    WatchedFolder() {
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(capture.path()), std::nullopt,
                                               worker.dbQueue());
        worker.dbQueue().write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
            Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                               false, db);
        });
        QDir().mkpath(capture.filePath(QStringLiteral("A")));
        worker.buildShotLocationCache();
    }

    void write(int index) const {
        QFile file(capture.filePath(QStringLiteral("A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'r'));
        file.close();
    }

    std::int64_t rows() {
        return worker.dbQueue()
            .read([](Database& db) {
                return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"));
            })
            .value_or(0);
    }

    // Polls until `count` rows are committed; false after a minute.
    bool waitFor(std::int64_t count) {
        const auto limit = Clock::now() + std::chrono::minutes(1);
        while (rows() < count) {
            if (Clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_CloseToCommittedRow(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    std::vector<double> latencies;
    for (auto _ : state) {
        WatchedFolder folder;
        latencies.clear();
        for (int index = 1; index <= files; ++index) {
            folder.write(index);
            const auto closed = Clock::now();
            if (!folder.waitFor(index)) {
                state.SkipWithError("a file never arrived");
                return;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
        }
    }
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}
BENCHMARK(BM_CloseToCommittedRow)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_AbsorbBurst(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        WatchedFolder folder;
        state.ResumeTiming();
        for (int index = 1; index <= files; ++index) {
            folder.write(index);
        }
        if (!folder.waitFor(files)) {
            state.SkipWithError("the burst was not absorbed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_AbsorbBurst)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    return BenchSupport::runInPrivateHome<QCoreApplication>(argc, argv);
}
