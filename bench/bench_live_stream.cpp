// The live path at shoot scale: RAW files with their sidecars arrive in the capture folder
// of a document of 1,000 shots and 100,000 files while the window's observed queries are
// attached (the overview, a shot's files, All Files, the sidebar's two, the inspector's
// figures, the published counts). Each file is timed from the close of its RAW file until
// every observer that shows it does. Anchor: the same stream into a document of the same
// shots without files. And Save As of that document while the stream runs, beside Save As
// of the same document at rest.

#include "CaptureFolderGenerator.h"
#include "PrivateHome.h"
#include "ShootRows.h"
#include "ThreadCpuTime.h"
#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/document/DatabaseFileWrapper.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Sql::Database;
using namespace Tessery;

constexpr int shotCount = 1000;
// The stream: 20 files a second for a minute.
constexpr int streamFiles = 1200;
constexpr auto streamInterval = std::chrono::milliseconds(50);
constexpr int burstFiles = 10'000;
// How long files may take to show after the last was written before they count as lost.
constexpr auto settleLimit = std::chrono::seconds(60);

QString lookName(int shot) {
    return QStringLiteral("Look %1").arg(shot);
}

// One observer the measure waits for: how many of the new files its value shows, and
// for each new file the count at which it shows it (none for a file it does not show).
struct Watched {
    std::function<std::int64_t()> count;
    std::function<std::optional<std::int64_t>(int)> required;
    std::vector<Clock::time_point> seen;
    int next = 0;
};

// A document with its window's observers on the main thread.
struct LiveDocument {
    QTemporaryDir capture;
    SessionWorker worker{true};
    std::int64_t streamShot = 0;
    std::int64_t baseFiles = 0;
    std::int64_t baseStreamShotFiles = 0;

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

    std::vector<Watched> watched;
    std::function<void()> onDelivery;

    explicit LiveDocument(int filesPerShot) {
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(capture.path()), std::nullopt,
                                               worker.dbQueue());
        worker.dbQueue().write([&](Database& db) {
            std::vector<Keelstone::MatchingPattern> patterns{
                Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"), true,
                                                   false, db),
                Keelstone::MatchingPattern::create(QStringLiteral("Web"), QStringLiteral("{Filename}"), true,
                                                   false, db)};
            BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
        });
        streamShot = worker.dbQueue()
                         .read([](Database& db) {
                             return db.fetchValue<std::int64_t>(
                                 QStringLiteral("SELECT id FROM shotlist WHERE name = ?"), {lookName(7)});
                         })
                         .value_or(0);
        baseFiles = static_cast<std::int64_t>(shotCount) * filesPerShot;
        baseStreamShotFiles = filesPerShot;
        for (int shot = 1; shot <= 100; ++shot) {
            BenchSupport::makeShotFolder(capture.filePath(lookName(shot)));
        }
        worker.monitor().shotLocations().build();
        Platform::assertMainThread();
        worker.observeShotlistCounts();

        const auto sumFiles = [](const auto& rows) {
            std::int64_t sum = 0;
            for (const auto& row : rows) {
                sum += row.captureFileCount;
            }
            return sum;
        };
        const auto all = [this](int file) { return std::optional<std::int64_t>(baseFiles + file + 1); };
        watched.push_back({[this, sumFiles] { return sumFiles(overview.value()); }, all, {}, 0});
        watched.push_back({[this] { return std::int64_t(allFiles.value().size()); }, all, {}, 0});
        watched.push_back({[this, sumFiles] { return sumFiles(sidebarTree.value()); }, all, {}, 0});
        watched.push_back({[this] { return inspectorTotals.value().assignedCount; }, all, {}, 0});
        const auto attach = [this](auto& observer, const auto& query) {
            observer.onChange = [this](const auto&) {
                if (onDelivery) {
                    onDelivery();
                }
            };
            observer.setQuery(query);
        };
        attach(overview, ShotInfoQuery{shotInfoDefaultSortOrder()});
        attach(shotFiles, CaptureFileShotQuery{streamShot, captureFileStatusDefaultSortOrder(), false});
        attach(allFiles, CaptureFileShotQuery{std::nullopt, captureFileStatusDefaultSortOrder(), false});
        attach(sidebarTree, ShotQuery{});
        attach(sidebarControls, ShotQuery{});
        attach(inspectorTotals, CaptureFileTotalsQuery{});
        attach(statsTotals, CaptureFileTotalsQuery{});
        attach(unassigned, CaptureFileUnassignedShotCount{});
        attach(missingOutput, CaptureFileMissingOutputCount{});
        attach(outputCount, OutputFileFileCountQuery{});
        attach(shotlistCounts, ShotlistCountsQuery{});
        const auto limit = Clock::now() + std::chrono::minutes(2);
        while (Clock::now() < limit &&
               (overview.deliveries() == 0 || allFiles.deliveries() == 0 || shotFiles.deliveries() == 0 ||
                sidebarTree.deliveries() == 0 || inspectorTotals.deliveries() == 0 ||
                shotlistCounts.deliveries() == 0)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The shot's files observer shows the files of the first `files` that are written
    // into the stream's shot.
    void watchShotFiles(int files, const std::function<bool(int)>& inStreamShot) {
        auto required = std::make_shared<std::vector<std::optional<std::int64_t>>>();
        std::int64_t count = baseStreamShotFiles;
        for (int file = 0; file < files; ++file) {
            required->push_back(inStreamShot(file) ? std::optional(++count) : std::nullopt);
        }
        watched.push_back({[this] { return std::int64_t(shotFiles.value().size()); },
                           [required](int file) { return required->at(std::size_t(file)); },
                           {},
                           0});
    }
};

// Writes `files` RAW files with sidecars, `interval` apart (none: at once), timing each
// close, while the main thread takes the deliveries; returns each file's latency until
// every observer shows it, in milliseconds (files never shown count as the wait).
struct StreamResult {
    std::vector<double> latencies;
    int unseen = 0;
    double saveMs = -1;
    // From the first file's start to the last file's close.
    double writeMs = 0;
};

StreamResult runStream(LiveDocument& document, int files, std::chrono::milliseconds interval,
                       const std::function<QString(int)>& shotOf, const std::function<QString(int)>& nameOf,
                       std::function<void()> duringStream = {}) {
    std::vector<std::atomic<std::int64_t>> closed(static_cast<std::size_t>(files));
    for (Watched& watched : document.watched) {
        watched.seen.assign(static_cast<std::size_t>(files), Clock::time_point{});
        watched.next = 0;
    }
    std::atomic<int> written = 0;
    const auto check = [&] {
        const auto now = Clock::now();
        for (Watched& watched : document.watched) {
            const std::int64_t count = watched.count();
            while (watched.next < written.load()) {
                const auto required = watched.required(watched.next);
                if (required && *required > count) {
                    break;
                }
                watched.seen[std::size_t(watched.next)] = required ? now : Clock::time_point{};
                ++watched.next;
            }
        }
    };
    document.onDelivery = check;
    Clock::time_point writeStart;
    Clock::time_point writeEnd;
    std::thread writer([&] {
        const auto start = Clock::now();
        writeStart = start;
        for (int file = 0; file < files; ++file) {
            if (interval.count() > 0) {
                std::this_thread::sleep_until(start + interval * file);
            }
            BenchSupport::writeRawWithSidecars(document.capture.filePath(shotOf(file)), nameOf(file), file);
            closed[std::size_t(file)] = Clock::now().time_since_epoch().count();
            ++written;
        }
        writeEnd = Clock::now();
    });
    bool saved = false;
    StreamResult result;
    const auto streamStart = Clock::now();
    std::optional<Clock::time_point> deadline;
    const auto allSeen = [&] {
        return std::all_of(document.watched.begin(), document.watched.end(),
                           [&](const Watched& watched) { return watched.next >= files; });
    };
    while (!allSeen() && (!deadline || Clock::now() < *deadline)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        check();
        if (!deadline && written == files) {
            deadline = Clock::now() + settleLimit;
        }
        if (duringStream && !saved && Clock::now() - streamStart > std::chrono::seconds(5)) {
            saved = true;
            const auto start = Clock::now();
            duringStream();
            result.saveMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    writer.join();
    result.writeMs = std::chrono::duration<double, std::milli>(writeEnd - writeStart).count();
    document.onDelivery = {};
    const auto end = Clock::now();
    for (int file = 0; file < files; ++file) {
        const Clock::time_point close{Clock::duration(closed[std::size_t(file)].load())};
        Clock::time_point last = close;
        bool shown = true;
        for (const Watched& watched : document.watched) {
            if (watched.next <= file) {
                shown = false;
                last = end;
            } else if (watched.seen[std::size_t(file)] != Clock::time_point{}) {
                last = std::max(last, watched.seen[std::size_t(file)]);
            }
        }
        result.unseen += shown ? 0 : 1;
        result.latencies.push_back(std::chrono::duration<double, std::milli>(last - close).count());
    }
    return result;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void report(benchmark::State& state, const StreamResult& result) {
    state.counters["p50_ms"] = percentile(result.latencies, 0.5);
    state.counters["p95_ms"] = percentile(result.latencies, 0.95);
    state.counters["max_ms"] = percentile(result.latencies, 1.0);
    state.counters["unseen"] = result.unseen;
    state.counters["written_ms"] = result.writeMs;
}

// Files "Look 7/Look 7_1NNN.IIQ", 20 a second.
void BM_LiveStream(benchmark::State& state) {
    const int filesPerShot = static_cast<int>(state.range(0)) / shotCount;
    for (auto _ : state) {
        state.PauseTiming();
        LiveDocument document(filesPerShot);
        document.watchShotFiles(streamFiles, [](int) { return true; });
        state.ResumeTiming();
        const StreamResult result = runStream(
            document, streamFiles, streamInterval, [](int) { return lookName(7); },
            [](int file) { return QStringLiteral("Look 7_%1.IIQ").arg(1000 + file); });
        report(state, result);
    }
}
BENCHMARK(BM_LiveStream)->Arg(100'000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 10,000 files as fast as they can be written, 100 into each of the first 100 shots; and
// the CPU time the observers' reads took meanwhile.
void BM_LiveBurst(benchmark::State& state) {
    const int filesPerShot = static_cast<int>(state.range(0)) / shotCount;
    const auto shotOf = [](int file) { return lookName(file / 100 + 1); };
    for (auto _ : state) {
        state.PauseTiming();
        LiveDocument document(filesPerShot);
        // The stream's shot, Look 7, gets files 600 to 699.
        document.watchShotFiles(burstFiles, [](int file) { return file / 100 + 1 == 7; });
        state.ResumeTiming();
        const double readersBefore = BenchSupport::threadCpuMs("database.read");
        const StreamResult result =
            runStream(document, burstFiles, std::chrono::milliseconds(0), shotOf, [&](int file) {
                return QStringLiteral("%1_%2.IIQ").arg(shotOf(file)).arg(2000 + file % 100);
            });
        report(state, result);
        // What the observers' reads cost from the first file until every observer shows the last.
        state.counters["readers_cpu_ms"] = BenchSupport::threadCpuMs("database.read") - readersBefore;
    }
}
BENCHMARK(BM_LiveBurst)
    ->Arg(100'000)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What Save As does with the document: a snapshot held in RAM, written to the file.
void saveAs(SessionWorker& worker, const QString& path) {
    std::shared_ptr<Platform::Sql::DatabaseQueue> snapshot = Platform::Sql::DatabaseQueue::inMemory();
    worker.dbQueue().backup(*snapshot);
    DatabaseFileWrapper(snapshot).write(path, std::nullopt);
}

void BM_SaveAsDuringStream(benchmark::State& state) {
    for (auto _ : state) {
        LiveDocument document(100);
        document.watchShotFiles(200, [](int) { return true; });
        QTemporaryDir saved;
        const auto quietStart = Clock::now();
        saveAs(document.worker, saved.filePath(QStringLiteral("quiet.shotlist")));
        state.counters["quiet_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - quietStart).count();
        const StreamResult result = runStream(
            document, 200, streamInterval, [](int) { return lookName(7); },
            [](int file) { return QStringLiteral("Look 7_%1.IIQ").arg(3000 + file); },
            [&] { saveAs(document.worker, saved.filePath(QStringLiteral("during.shotlist"))); });
        state.counters["save_ms"] = result.saveMs;
    }
}
BENCHMARK(BM_SaveAsDuringStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    return BenchSupport::runInPrivateHome<QCoreApplication>(argc, argv);
}
