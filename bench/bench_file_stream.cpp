// How quickly the file-event stream reports a finished file, and how long it takes
// to start watching a large capture folder.
#include "foundation/file_stream/FileSystemStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Driftwatch::EventGroup;
using Driftwatch::FileSystemStream;
using Driftwatch::StreamCreateFlags;
using Driftwatch::StreamEventFlag;

// Nearest-rank on a sorted copy: index = fraction × (n − 1), rounded half up. With 1,000
// latencies, 0.5 gives 499.5 + 0.5 = 500, and 0.99 gives 989.51 → 989. The min keeps the index
// inside the vector.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// From the close of a written file to the delivery of its modification on FSQueue,
// one file at a time.
void BM_CloseToDelivery(benchmark::State& state) {
    const int files = int(state.range(0));
    QTemporaryDir folder;
    // Watches the empty temporary folder; the files written below are the only activity the stream
    // sees.
    auto stream = FileSystemStream::create({folder.path()}, 0, StreamCreateFlags::standard);
    if (!stream) {
        state.SkipWithError("cannot create the stream");
        return;
    }
    std::mutex mutex;
    std::condition_variable delivered;
    QString awaited;
    Clock::time_point deliveredAt;
    // The time is taken before locking, so waiting for the mutex is not counted. awaited is
    // cleared only for an itemModified event on the exact file, and that is what releases the
    // writing loop.
    stream->context()->setGroupCallback([&](const EventGroup& group) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        for (const auto& event : group.events) {
            if (event.event.contains(StreamEventFlag::itemModified) && event.url.toLocalFile() == awaited) {
                deliveredAt = now;
                awaited.clear();
                delivered.notify_all();
            }
        }
    });
    stream->start();
    const QByteArray contents(64 * 1024, 'r');
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < files; ++i) {
            const QString path =
                folder.filePath(QStringLiteral("IMG_%1.CR3").arg(i, 5, 10, QLatin1Char('0')));
            {
                std::lock_guard lock(mutex);
                // Set under the lock before the file exists, so an event that arrives before the
                // wait begins is still matched.
                awaited = path;
            }
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write a file");
                return;
            }
            file.write(contents);
            file.close();
            const auto closedAt = Clock::now();
            std::unique_lock lock(mutex);
            // The predicate also catches a delivery that landed between the close and the wait.
            // With no matching event for 10 seconds the run stops with an error.
            if (!delivered.wait_for(lock, std::chrono::seconds(10), [&] { return awaited.isEmpty(); })) {
                state.SkipWithError("an event did not arrive");
                return;
            }
            // Close-to-callback time in microseconds; files go one at a time, so each latency
            // belongs to one file.
            latencies.push_back(std::chrono::duration<double, std::micro>(deliveredAt - closedAt).count());
        }
    }
    state.counters["median_us"] = percentile(latencies, 0.5);
    state.counters["p99_us"] = percentile(latencies, 0.99);
    state.counters["files"] = double(files);
}
BENCHMARK(BM_CloseToDelivery)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Creating and starting a stream over a tree of folders (a watch per folder).
void BM_StartWatchingTree(benchmark::State& state) {
    const int folders = int(state.range(0));
    QTemporaryDir folder;
    const int perLevel = 100;
    int made = 0;
    // Makes folders in groups of 100: a Shot folder, then up to 99 Take folders inside it, until
    // the count is reached. 10,000 gives 100 shots with 99 takes each.
    for (int i = 0; made < folders; ++i) {
        const QString shot = folder.filePath(QStringLiteral("Shot %1").arg(i));
        QDir().mkdir(shot);
        ++made;
        for (int j = 0; j < perLevel - 1 && made < folders; ++j, ++made) {
            QDir().mkdir(shot + QStringLiteral("/Take %1").arg(j));
        }
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        auto stream = FileSystemStream::create({folder.path()}, 0, StreamCreateFlags::standard);
        if (!stream) {
            state.SkipWithError("cannot create the stream");
            return;
        }
        stream->start();
        // Manual time covers only create and start, not building the tree or destroying the
        // stream.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["watches"] = double(stream->eventStream().watchCount());
    }
    // +1 counts the root folder handed to the stream along with the made folders.
    state.counters["folders"] = double(folders + 1);
}
BENCHMARK(BM_StartWatchingTree)->Arg(10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
