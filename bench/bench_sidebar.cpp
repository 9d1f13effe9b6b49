// The sidebar at scale. One delivery of the shots in which one shot's file count
// changed, at 1,000, 10,000 and 50,000 ungrouped shots: the main-thread work from the
// delivered value to the tree view laid out again (the goal is well under a 16 ms frame
// at 10,000 and a cost that grows linearly). And the import of a long shot list into a
// document whose window shows the sidebar: the longest the main thread stalls, read as
// the longest gap between the ticks of a 5 ms timer, beside a 1,000-line list.

#include "app/data/DocumentQueries.h"
#include "app/document/SessionWorker.h"
#include "app/views/SidebarNode.h"
#include "app/views/SidebarShotTree.h"
#include "app/views/SidebarTreeModel.h"
#include "app/views/ViewContext.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

using Clock = std::chrono::steady_clock;

// A document of `count` shots "Look N" with no files, as the shot query delivers it.
ShotQuery::Value deliveredShots(int count) {
    QTemporaryDir folder;
    Platform::Sql::DatabaseQueue queue(folder.filePath(QStringLiteral("Shoot.shotlist")),
                                       Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(queue).prepare();
    queue.write([&](Database& db) {
        for (int i = 0; i < count; ++i) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"),
                       {QStringLiteral("Look %1").arg(i + 1)});
        }
    });
    return queue.read([](Database& db) { return ShotQuery{}.fetch(db); });
}

void BM_SidebarDeliveryOfOneChangedCount(benchmark::State& state) {
    const int shots = int(state.range(0));
    const ShotQuery::Value before = deliveredShots(shots);
    ShotQuery::Value after = before;
    after[after.size() / 2].captureFileCount += 1;

    SidebarTreeModel model;
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(260, 800);
    view.show();
    model.apply(buildSidebarTree(before, Keelstone::NestingMode::none));
    QCoreApplication::processEvents();

    bool changed = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The observer's copy of the value, the tree, its application and the view's
        // layout and paint that follow on the same thread.
        const ShotQuery::Value delivered = changed ? after : before;
        model.apply(buildSidebarTree(delivered, Keelstone::NestingMode::none));
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        changed = !changed;
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_SidebarDeliveryOfOneChangedCount)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// A new document on disk with a worker, as a new window holds it.
struct WindowDocument {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    std::unique_ptr<SessionWorker> worker;

    WindowDocument() {
        {
            SessionWorker made(false);
            made.dbQueue().backup(path);
        }
        worker = std::make_unique<SessionWorker>(QUrl::fromLocalFile(path), false);
        worker->setDatabaseURL(QUrl::fromLocalFile(path));
        worker->dbQueue().write(
            [](Database& db) { Keelstone::DocumentSettings::fetchOrDefault(db).save(db); });
    }

    ViewContext context() { return {worker.get(), nullptr, &defaults, nullptr, nullptr}; }
};

void BM_ImportShotListStall(benchmark::State& state) {
    const int lines = int(state.range(0));
    double longestGap = 0;
    double shown = 0;
    for (auto _ : state) {
        WindowDocument document;
        const QString list = document.folder.filePath(QStringLiteral("Shots.txt"));
        {
            QFile file(list);
            file.open(QIODevice::WriteOnly);
            for (int i = 0; i < lines; ++i) {
                file.write(QStringLiteral("Look %1\n").arg(i + 1).toUtf8());
            }
        }
        SidebarShotTree tree(document.context());
        tree.resize(260, 800);
        tree.show();
        QCoreApplication::processEvents();

        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] { gap = std::max(gap, sinceTick.restart()); });
        const auto start = Clock::now();
        sinceTick.start();
        ticks.start();
        document.worker->importShots(QUrl::fromLocalFile(list));
        const auto limit = Clock::now() + std::chrono::minutes(3);
        while (tree.treeModel()->rowCount() < lines && Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        const auto end = Clock::now();
        ticks.stop();
        gap = std::max(gap, sinceTick.elapsed());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        longestGap = std::max(longestGap, double(gap));
        shown = double(tree.treeModel()->rowCount());
    }
    state.counters["longest_stall_ms"] = longestGap;
    state.counters["rows"] = shown;
}
BENCHMARK(BM_ImportShotListStall)
    ->Arg(1000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
