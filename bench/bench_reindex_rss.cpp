// The resident memory of the window as a photographer runs Index Capture Folder three
// times over a shoot of 100,000 capture files with "All Files" shown: the document in
// its working file, the worker's operation as the window starts it, and the file table
// taking each new list. The process's resident set after the first re-index is the
// anchor of the same after the third; the longest turn of the main thread's loop while
// the table takes the lists is a figure of its own. Its own executable: the resident
// set is the whole process's.
//
// Size: TESSERY_BENCH_INDEX_FILES RAW files (default 100,000), 100 to a shot folder.

#include "CaptureFolderGenerator.h"
#include "IndexedShoot.h"
#include "MainLoopTurns.h"
#include "PrivateHome.h"
#include "ResidentMemory.h"
#include "SizeFromEnvironment.h"
#include "app/document/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "platform/defaults/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <future>
#include <memory>

using namespace Tessery;

namespace {

constexpr int filesPerShot = 100;

void BM_ReindexResidentMemory(benchmark::State& state) {
    const int files = BenchSupport::sizeFromEnvironment("TESSERY_BENCH_INDEX_FILES", 100'000);
    QTemporaryDir capture;
    if (!BenchSupport::generateCaptureFolder(capture.path(), files, filesPerShot)) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    double opened = 0;
    double first = 0;
    double third = 0;
    double longestTurn = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        SessionWorker worker(false);
        BenchSupport::fillIndexedShoot(worker.dbQueue(), capture.path(), files, filesPerShot);
        const ViewContext context{&worker, nullptr, &defaults, nullptr, nullptr};
        ShotFilesView allFiles(context, ShotFilesView::Configuration{std::nullopt, false});
        allFiles.resize(1200, 900);
        allFiles.show();
        BenchSupport::runUntil([&] { return allFiles.model()->rowCount() == files; });
        BenchSupport::settle(std::chrono::milliseconds(500));
        opened = BenchSupport::residentMiB();
        for (int run = 1; run <= 3; ++run) {
            const std::shared_future<void> done = worker.indexCaptureFolder();
            longestTurn =
                std::max(longestTurn, BenchSupport::runUntil([&] {
                             return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                                    !worker.working() && allFiles.model()->rowCount() == files;
                         }));
            longestTurn = std::max(longestTurn, BenchSupport::settle(std::chrono::milliseconds(2000)));
            const double resident = BenchSupport::residentMiB();
            if (run == 1) {
                first = resident;
            }
            third = resident;
        }
    }
    state.counters["files"] = files;
    state.counters["opened_MiB"] = opened;
    state.counters["first_MiB"] = first;
    state.counters["third_MiB"] = third;
    state.counters["longest_turn_ms"] = longestTurn;
}
BENCHMARK(BM_ReindexResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return BenchSupport::runWindowInPrivateHome<QApplication>(argc, argv);
}
