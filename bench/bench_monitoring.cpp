// The capture-folder watcher on a real folder: how long a RAW file takes from its
// close to its committed row, how long a burst of files takes to be absorbed, how long
// a copied tree of 10,000 RAW files takes to be counted once `cp -r` ends, and what
// replacing the watcher (Save As, the session settings closed) costs while files
// arrive, beside watching the same folder anew.

#include "CaptureFolderGenerator.h"
#include "PrivateHome.h"
#include "ShootRows.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "foundation/file_stream/FileSystemStream.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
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
        worker.monitor().shotLocations().build();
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

// A capture folder as a shoot of `files` RAW files leaves it (shot folders with their
// CaptureOne folders), made once per size.
const QString& shootFolder(int files) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& folder = folders[files];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        BenchSupport::generateCaptureFolder(folder->path(), files);
    }
    static QString path;
    path = folder->path();
    return path;
}

// The anchor: watching the shoot's folder anew, what a replacement took before it
// handed its stream over, and during which no file event was seen.
void BM_WatchFolderAnew(benchmark::State& state) {
    const QString& folder = shootFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto stream =
            Driftwatch::FileSystemStream::create({folder}, 0.0, Driftwatch::StreamCreateFlags::standard);
        benchmark::DoNotOptimize(stream);
    }
}
BENCHMARK(BM_WatchFolderAnew)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

constexpr int photos = 10'000;

// `photos` RAW files with their sidecars and settings files in shot folders, as another
// disk holds them, made once.
const QString& photosToCopy() {
    static QTemporaryDir folder;
    static const bool generated = BenchSupport::generateCaptureFolder(folder.path(), photos);
    static const QString path = generated ? folder.path() : QString();
    return path;
}

// `cp -r` of the photos into the watched capture folder of a document of `files` capture
// files (rows only: the live writer looks at no stored file): the time from the copy's
// end until every copied RAW file is counted. The copy goes again before the next run.
void BM_CopyIntoCaptureFolder(benchmark::State& state) {
    const QString& source = photosToCopy();
    if (source.isEmpty()) {
        state.SkipWithError("cannot generate the photos");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    QTemporaryDir capture;
    Tessery::SessionWorker worker(true);
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture.path()), std::nullopt,
                                           worker.dbQueue());
    const int shots = std::max(1, files / 100);
    worker.dbQueue().write([&](Database& db) {
        const std::vector<Keelstone::MatchingPattern> patterns{Keelstone::MatchingPattern::create(
            QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db)};
        BenchSupport::insertShootRows(db, patterns, shots, std::min(files, 100));
    });
    // The shots' folders are there; their files are not looked at.
    for (int shot = 1; shot <= shots; ++shot) {
        QDir().mkpath(capture.filePath(QStringLiteral("Look %1").arg(shot)));
    }
    worker.monitor().shotLocations().build();
    // The rows under `folder`: those between "folder/" and "folder0", '0' following '/'.
    const auto counted = [&](const QString& folder) {
        return worker.dbQueue()
            .read([&](Database& db) {
                return db.fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE path > ? AND path < ?"),
                    {folder + QLatin1Char('/'), folder + QLatin1Char('0')});
            })
            .value_or(0);
    };
    const auto waitFor = [&](const QString& folder, std::int64_t count) {
        const auto limit = Clock::now() + std::chrono::minutes(2);
        while (counted(folder) != count) {
            if (Clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    double copyTotal = 0;
    int copies = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Copy %1").arg(++copies);
        const QString target = capture.filePath(name);
        const auto start = Clock::now();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target}) != 0) {
            state.SkipWithError("cp -r failed");
            return;
        }
        const auto copied = Clock::now();
        if (!waitFor(name, photos)) {
            state.SkipWithError("the copied files were not all counted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - copied).count());
        copyTotal += std::chrono::duration<double, std::milli>(copied - start).count();
        QDir(target).removeRecursively();
        if (!waitFor(name, 0)) {
            state.SkipWithError("the removed files were not all dropped");
            return;
        }
    }
    state.counters["copy_ms"] = copyTotal / copies;
    // The document's own files, all still there once the copy went.
    state.counters["document_files"] = static_cast<double>(
        worker.dbQueue()
            .read([](Database& db) {
                return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"));
            })
            .value_or(0));
}
BENCHMARK(BM_CopyIntoCaptureFolder)
    ->Arg(1000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Replacing the watcher of the shoot's folder (the cache rebuild) while a file is
// closed every 2 ms: how long a replacement takes, and how many files written during
// the replacements were never counted.
void BM_ReplaceWatcherWhileFilesArrive(benchmark::State& state) {
    const QString& capture = shootFolder(static_cast<int>(state.range(0)));
    Tessery::SessionWorker worker(true);
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture), std::nullopt, worker.dbQueue());
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Arriving', 0)"));
    });
    const QString arriving = capture + QStringLiteral("/Arriving");
    QDir(arriving).removeRecursively();
    QDir().mkpath(arriving);
    worker.monitor().shotLocations().build();
    std::atomic<bool> writing{true};
    std::atomic<int> written{0};
    std::thread writer([&] {
        while (writing) {
            QFile file(arriving +
                       QStringLiteral("/Arriving_%1.IIQ").arg(written + 1, 5, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(4096, 'r'));
            file.close();
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (auto _ : state) {
        worker.monitor().shotLocations().build();
    }
    writing = false;
    writer.join();
    const auto counted = [&] {
        return worker.dbQueue()
            .read([](Database& db) {
                return db.fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE path LIKE 'Arriving/%'"));
            })
            .value_or(0);
    };
    // Whatever is still to come arrives within a few seconds.
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (counted() < written && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["written"] = written.load();
    state.counters["lost"] = static_cast<double>(written - counted());
    QDir(arriving).removeRecursively();
}
BENCHMARK(BM_ReplaceWatcherWhileFilesArrive)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    return BenchSupport::runInPrivateHome<QCoreApplication>(argc, argv);
}
