// The resident memory of the window as a photographer switches the detail area to
// "All Files" of a shoot of 100,000 capture files and back to a shot, three times:
// the document on disk with its read connections, as a window opens it, and the file
// table the window makes for each switch (the view before it goes). The process's
// resident set after the first switch (all rows shown) is the anchor of the same after
// the third. Its own executable: the resident set is the whole process's.

#include "ResidentMemory.h"
#include "ShootRows.h"
#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "platform/concurrency/FreedMemory.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

constexpr int shotCount = 1000;
constexpr int filesPerShot = 100;

using Clock = std::chrono::steady_clock;

// Runs the event loop until `condition` holds, waiting for events in between.
void waitUntil(const std::function<bool()>& condition) {
    QTimer wakeUp;
    wakeUp.start(20);
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs the event loop for `duration`: the work a switch left behind (the old view's
// observations ending on the database's threads, deferred deletes) comes to rest.
void settle(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    waitUntil([&] { return Clock::now() >= end; });
}

using BenchSupport::residentMiB;

// A saved document of the shoot, opened by a worker with its read connections.
struct DiskShoot {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    std::unique_ptr<SessionWorker> worker;
    std::int64_t shot = 0;
    int files = 0;

    DiskShoot() {
        {
            SessionWorker made(false);
            made.dbQueue().write([&](Database& db) {
                Keelstone::DocumentSettings::fetchOrDefault(db).save(db);
                std::vector<Keelstone::MatchingPattern> patterns{
                    Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"),
                                                       true, false, db),
                    Keelstone::MatchingPattern::create(QStringLiteral("Web \"JPEG\""),
                                                       QStringLiteral("{Filename}"), true, false, db)};
                BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
            });
            made.dbQueue().backup(path);
        }
        worker = std::make_unique<SessionWorker>(QUrl::fromLocalFile(path), false);
        worker->setDatabaseURL(QUrl::fromLocalFile(path));
        worker->dbQueue().read([&](Database& db) {
            shot = *db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT id FROM shotlist WHERE name = 'Look 500'"));
            files = int(*db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile")));
        });
    }

    ViewContext context() { return {worker->queries(), worker->edits(), nullptr, &defaults}; }
};

// The detail area's file table: each switch makes the view of the new selection and
// deletes the one before, as the window does.
class DetailArea {
public:
    explicit DetailArea(DiskShoot& shoot)
        : m_shoot(shoot) {}

    void show(std::optional<std::int64_t> shot) {
        auto fresh =
            std::make_unique<ShotFilesView>(m_shoot.context(), ShotFilesView::Configuration{shot, false});
        fresh->resize(1200, 900);
        fresh->show();
        m_view = std::move(fresh);
        const int whole = shot ? filesPerShot : m_shoot.files;
        waitUntil([&] { return m_view->model()->rowCount() == whole; });
        settle(std::chrono::milliseconds(300));
    }

private:
    DiskShoot& m_shoot;
    std::unique_ptr<ShotFilesView> m_view;
};

void BM_AllFilesSwitchResidentMemory(benchmark::State& state) {
    double opened = 0;
    double first = 0;
    double third = 0;
    double highest = 0;
    for (auto _ : state) {
        DiskShoot shoot;
        DetailArea area(shoot);
        area.show(shoot.shot);
        opened = residentMiB();
        for (int switchNumber = 1; switchNumber <= 3; ++switchNumber) {
            area.show(std::nullopt);
            const double resident = residentMiB();
            highest = std::max(highest, resident);
            if (switchNumber == 1) {
                first = resident;
            }
            third = resident;
            area.show(shoot.shot);
            highest = std::max(highest, residentMiB());
        }
    }
    state.counters["opened_MiB"] = opened;
    state.counters["first_MiB"] = first;
    state.counters["third_MiB"] = third;
    state.counters["highest_MiB"] = highest;
}
BENCHMARK(BM_AllFilesSwitchResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // As the application sets the allocator up.
    Platform::keepAllocatorThresholdsFixed();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
