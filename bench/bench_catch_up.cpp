// Opening a saved document whose capture folder gained files while it was closed: the
// time from the open until every new file is stored, beside indexing the same tree
// from scratch (Index Capture Folder).
//
// Size: TESSERY_BENCH_CATCH_UP_FILES RAW files (default 100,000, each with a sidecar
// and a settings file, 50 to a shot folder, a shot for each), of which the last 1,000
// were not there when the document was saved. One more file is written as soon as the
// document is open: the time until it is stored is how long a live file waits on a
// catch-up.

#include "CaptureFolderGenerator.h"
#include "PrivateHome.h"
#include "SizeFromEnvironment.h"
#include "ThreadCpuTime.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/CaptureFolderIndexer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Sql::Database;
using Platform::Sql::DatabaseQueue;

constexpr int addedWhileClosed = 1000;
constexpr int filesPerShot = 50;

const int treeFiles = std::max(2 * addedWhileClosed,
                               BenchSupport::sizeFromEnvironment("TESSERY_BENCH_CATCH_UP_FILES", 100'000));

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The capture folder, made once for the run.
const QString& captureFolder() {
    static QTemporaryDir folder;
    static const bool generated = [&] {
        const auto start = Clock::now();
        const bool ok = BenchSupport::generateCaptureFolder(folder.path(), treeFiles, filesPerShot);
        std::fprintf(stderr, "generated %d RAW files with sidecars in %.1f s\n", treeFiles,
                     milliseconds(Clock::now() - start) / 1e3);
        return ok;
    }();
    static const QString path = generated ? folder.path() : QString();
    return path;
}

struct IndexTime {
    double wallMs = 0;
    // Of every thread: nothing else runs meanwhile. Less swayed than the wall time by
    // other work on the machine and by the disk still writing the generated folder.
    double cpuMs = 0;
};

// A document at `path` watching `capture` with a shot for every shot folder, its
// files indexed; returns how long the index took.
IndexTime indexedDocument(const QString& path, const QString& capture) {
    DatabaseQueue queue(path, Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(queue).prepare();
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture), std::nullopt, queue);
    queue.write([](Database& db) {
        for (int shot = 0; shot * filesPerShot < treeFiles; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"),
                       {BenchSupport::rawFilePath(shot * filesPerShot, filesPerShot)
                            .section(QLatin1Char('/'), 0, 0)});
        }
    });
    Keelstone::DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(capture);
    const Keelstone::CaptureFolderIndexer indexer(settings);
    std::shared_ptr<Keelstone::Progress> progress;
    const double cpuStart = BenchSupport::processCpuMs();
    const auto start = Clock::now();
    queue.write([&](Database& db) { indexer.indexCaptureFolder(db, progress); });
    return {milliseconds(Clock::now() - start), BenchSupport::processCpuMs() - cpuStart};
}

bool isStored(Tessery::SessionWorker& worker, const QString& path) {
    return worker.dbQueue()
               .read([&](Database& db) {
                   return db.fetchValue<std::int64_t>(
                       QStringLiteral("SELECT count(*) FROM captureFile WHERE path = ?"), {path});
               })
               .value_or(0) > 0;
}

// The files stored other than `besides`.
std::int64_t storedFiles(Tessery::SessionWorker& worker, const QString& besides) {
    return worker.dbQueue()
        .read([&](Database& db) {
            return db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT count(*) FROM captureFile WHERE path <> ?"), {besides});
        })
        .value_or(0);
}

void BM_OpenWithFilesAddedWhileClosed(benchmark::State& state) {
    const QString capture = captureFolder();
    if (capture.isEmpty()) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    double indexTotal = 0;
    double indexCpuTotal = 0;
    double catchUpTotal = 0;
    double liveTotal = 0;
    // Into the first shot's folder, as the camera writes.
    const QString live = BenchSupport::rawFilePath(0, filesPerShot).section(QLatin1Char('/'), 0, 0) +
                         QStringLiteral("/Live_0001.IIQ");
    for (auto _ : state) {
        const QTemporaryDir documents;
        const QString path = documents.filePath(QStringLiteral("Shoot.shotlist"));
        const IndexTime index = indexedDocument(path, capture);
        indexTotal += index.wallMs;
        indexCpuTotal += index.cpuMs;
        // The last files were written after the document was saved.
        {
            DatabaseQueue queue(path, Keelstone::SessionRepository::configuration());
            queue.write([](Database& db) {
                for (int index = treeFiles - addedWhileClosed; index < treeFiles; ++index) {
                    db.execute(QStringLiteral("DELETE FROM captureFile WHERE path = ?"),
                               {BenchSupport::rawFilePath(index, filesPerShot)});
                }
            });
        }
        {
            QFile document(path);
            document.open(QIODevice::ReadWrite);
            document.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        }
        const auto start = Clock::now();
        Tessery::SessionWorker worker(QUrl::fromLocalFile(path), true);
        // The window's rebuild, here on this thread: the watcher runs before the live file comes.
        worker.updateDatabaseURL(QUrl::fromLocalFile(path), Tessery::SessionWorker::CacheRebuild::byCaller);
        worker.monitor().shotLocations().build();
        const auto written = Clock::now();
        {
            QFile file(capture + QLatin1Char('/') + live);
            if (!file.open(QIODevice::WriteOnly) || file.write("raw") != 3) {
                state.SkipWithError("cannot write the live file");
                return;
            }
        }
        const auto limit = start + std::chrono::minutes(5);
        std::optional<Clock::time_point> liveStored;
        std::optional<Clock::time_point> caughtUp;
        while (!liveStored || !caughtUp) {
            if (Clock::now() > limit) {
                state.SkipWithError("the files added while closed were not all stored");
                return;
            }
            if (!liveStored && isStored(worker, live)) {
                liveStored = Clock::now();
            }
            if (!caughtUp && storedFiles(worker, live) >= treeFiles) {
                caughtUp = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double catchUp = milliseconds(*caughtUp - start);
        liveTotal += milliseconds(*liveStored - written);
        QFile::remove(capture + QLatin1Char('/') + live);
        state.SetIterationTime(catchUp / 1e3);
        catchUpTotal += catchUp;
    }
    const double runs = double(state.iterations());
    state.counters["raw_files"] = double(treeFiles);
    state.counters["catch_up_ms"] = catchUpTotal / runs;
    state.counters["index_ms"] = indexTotal / runs;
    state.counters["index_cpu_ms"] = indexCpuTotal / runs;
    state.counters["live_file_ms"] = liveTotal / runs;
}
BENCHMARK(BM_OpenWithFilesAddedWhileClosed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    return BenchSupport::runInPrivateHome<QCoreApplication>(argc, argv);
}
