// The resident memory of the window as a photographer runs Index Capture Folder three
// times over a shoot of 100,000 capture files with "All Files" shown: the document in
// its working file, the worker's operation as the window starts it, and the file table
// taking each new list. The process's resident set after the first re-index is the
// anchor of the same after the third, each read once the window is at rest; the highest
// resident set on the way and the longest turn of the main thread's loop while the
// table takes the lists are figures of their own, as are the heap's bytes in use and
// held free. Its own executable: the resident set is the whole process's.
//
// Size: TESSERY_BENCH_INDEX_FILES RAW files (default 100,000), 100 to a shot folder.
// TESSERY_BENCH_CAPTURE_FOLDER names a folder to keep the generated capture folder in
// (made when empty), so that repeated runs skip generating it.

#include "CaptureFolderGenerator.h"
#include "IndexedShoot.h"
#include "PrivateHome.h"
#include "ResidentMemory.h"
#include "SizeFromEnvironment.h"
#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "platform/defaults/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <malloc.h>
#include <memory>

using namespace Tessery;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int filesPerShot = 100;

// The highest resident set read while the event loop ran, in MiB.
double highestResident = 0;

// Runs the event loop until `finished` holds, waiting at most 5 ms for each event, and
// reads the resident set every 50 ms. Returns the longest turn, in milliseconds.
double runUntil(const std::function<bool()>& finished) {
    QTimer wakeUp;
    wakeUp.start(std::chrono::milliseconds(5));
    double longest = 0;
    auto last = Clock::now();
    auto lastReading = last;
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (now - lastReading >= std::chrono::milliseconds(50)) {
            highestResident = std::max(highestResident, BenchSupport::residentMiB());
            lastReading = now;
        }
    }
    return longest;
}

// Runs the event loop for `duration`: the last deliveries and what they let go of come
// to rest. Returns the longest turn.
double settle(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    return runUntil([&] { return Clock::now() >= end; });
}

// The heap's bytes in use and held free, in MiB: a resident set that grows with the
// bytes in use keeps objects; one that grows with the free bytes keeps memory let go of.
std::pair<double, double> heapMiB() {
    const struct mallinfo2 info = ::mallinfo2();
    constexpr double mebibyte = 1024.0 * 1024.0;
    return {double(info.uordblks + info.hblkhd) / mebibyte, double(info.fordblks) / mebibyte};
}

// The resident set once the window is at rest: the last list read and delivered, and
// the memory let go of handed back. On a busy machine a fetch or the freeing thread may
// run late, so the heap in use and the resident set are read every half second until
// three readings running agree (at most 60 s).
double settledResidentMiB(double& longestTurn) {
    double resident = BenchSupport::residentMiB();
    double used = heapMiB().first;
    int agreeing = 0;
    for (int reading = 0; reading < 120 && agreeing < 3; ++reading) {
        longestTurn = std::max(longestTurn, settle(std::chrono::milliseconds(500)));
        const double nowResident = BenchSupport::residentMiB();
        const double nowUsed = heapMiB().first;
        agreeing =
            std::abs(nowResident - resident) < 1.0 && std::abs(nowUsed - used) < 1.0 ? agreeing + 1 : 0;
        resident = nowResident;
        used = nowUsed;
    }
    return resident;
}

void BM_ReindexResidentMemory(benchmark::State& state) {
    const int files = BenchSupport::sizeFromEnvironment("TESSERY_BENCH_INDEX_FILES", 100'000);
    QTemporaryDir generated;
    const char* kept = std::getenv("TESSERY_BENCH_CAPTURE_FOLDER");
    const QString capture = kept ? QFile::decodeName(kept) : generated.path();
    if (QDir(capture).isEmpty() &&
        (!QDir().mkpath(capture) || !BenchSupport::generateCaptureFolder(capture, files, filesPerShot))) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    double opened = 0;
    double first = 0;
    double third = 0;
    double longestTurn = 0;
    std::pair<double, double> firstHeap;
    std::pair<double, double> thirdHeap;
    for (auto _ : state) {
        QTemporaryDir folder;
        Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
        SessionWorker worker(false);
        BenchSupport::fillIndexedShoot(worker.dbQueue(), capture, files, filesPerShot);
        const ViewContext context{worker.queries(), worker.edits(), nullptr, &defaults};
        ShotFilesView allFiles(context, ShotFilesView::Configuration{std::nullopt, false});
        allFiles.resize(1200, 900);
        allFiles.show();
        runUntil([&] { return allFiles.model()->rowCount() == files; });
        double openingTurn = 0;
        opened = settledResidentMiB(openingTurn);
        highestResident = opened;
        for (int run = 1; run <= 3; ++run) {
            const std::shared_future<void> done = worker.indexing().indexCaptureFolder();
            longestTurn =
                std::max(longestTurn, runUntil([&] {
                             return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                                    !worker.window().working() && allFiles.model()->rowCount() == files;
                         }));
            longestTurn = std::max(longestTurn, settle(std::chrono::milliseconds(2000)));
            const double resident = settledResidentMiB(longestTurn);
            if (run == 1) {
                first = resident;
                firstHeap = heapMiB();
            }
            third = resident;
            thirdHeap = heapMiB();
        }
    }
    state.counters["files"] = files;
    state.counters["opened_MiB"] = opened;
    state.counters["first_MiB"] = first;
    state.counters["third_MiB"] = third;
    state.counters["highest_MiB"] = highestResident;
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["first_heap_used_MiB"] = firstHeap.first;
    state.counters["first_heap_free_MiB"] = firstHeap.second;
    state.counters["third_heap_used_MiB"] = thirdHeap.first;
    state.counters["third_heap_free_MiB"] = thirdHeap.second;
}
BENCHMARK(BM_ReindexResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return BenchSupport::runWindowInPrivateHome<QApplication>(argc, argv);
}
