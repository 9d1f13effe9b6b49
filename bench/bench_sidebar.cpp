// The sidebar at scale. One delivery of the shots in which one shot's file count
// changed, at 1,000, 10,000 and 50,000 ungrouped shots: the main thread's working time
// from the commit to the tree view laid out again (the goal is well under a 16 ms frame
// at 10,000 and a cost that grows linearly). And the import of a long shot list into a
// document whose window shows the sidebar: the longest the main thread stalls, read as
// the longest gap between the ticks of a 5 ms timer, beside a 1,000-line list; the
// window's overview table of all shots is shown beside the sidebar, as it is there.

#include "app/document/SessionWorker.h"
#include "app/views/ShotlistOverviewView.h"
#include "app/views/SidebarShotTree.h"
#include "app/views/SidebarTreeModel.h"
#include "app/views/ViewContext.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

using Clock = std::chrono::steady_clock;

// The main thread's working time: from each wake-up of its event loop to the next
// time it waits for events.
class MainThreadBusyTime {
public:
    MainThreadBusyTime() {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_context, [this] {
            if (!m_awake) {
                m_awake = true;
                m_since = Clock::now();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_context, [this] {
            if (m_awake) {
                m_busy += Clock::now() - m_since;
                m_awake = false;
            }
        });
    }

    void restart() {
        m_busy = {};
        m_awake = true;
        m_since = Clock::now();
    }
    Clock::duration busy() const { return m_busy + (m_awake ? Clock::now() - m_since : Clock::duration{}); }

private:
    QObject m_context;
    Clock::duration m_busy{};
    Clock::time_point m_since;
    bool m_awake = false;
};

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

// One commit that adds a file to the middle shot of `shots` ungrouped shots, until
// the sidebar shows the new count: the main thread's working time for the delivery
// (the observer's copy, the tree, its application, the view's layout and paint).
void BM_SidebarDeliveryOfOneChangedCount(benchmark::State& state) {
    const int shots = int(state.range(0));
    WindowDocument document;
    const std::int64_t middle = document.worker->dbQueue().write([&](Database& db) {
        for (int i = 0; i < shots; ++i) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"),
                       {QStringLiteral("Look %1").arg(i + 1)});
        }
        return *db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"),
                                            {QStringLiteral("Look %1").arg(shots / 2)});
    });
    SidebarShotTree tree(document.context());
    tree.resize(260, 800);
    tree.show();
    const auto count = [&] {
        return tree.treeModel()->indexOfShot(middle).data(SidebarTreeModel::FileCountRole);
    };
    const auto limit = Clock::now() + std::chrono::minutes(10);
    while (!count().isValid() && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    MainThreadBusyTime mainThread;
    std::int64_t files = 0;
    for (auto _ : state) {
        const int deliveries = tree.deliveries();
        document.worker->dbQueue().write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES (?, 1, ?)"),
                {QStringLiteral("Look/File_%1.IIQ").arg(files), middle});
        });
        ++files;
        mainThread.restart();
        while ((tree.deliveries() == deliveries || count().toLongLong() != files) && Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // The layout and paint the delivery asked for.
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(mainThread.busy()).count());
    }
    state.counters["rows"] = double(tree.treeModel()->rowCount());
}
BENCHMARK(BM_SidebarDeliveryOfOneChangedCount)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
        // The window's sidebar and the overview of all shots beside it.
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* sidebar = new SidebarShotTree(document.context(), &window);
        auto* overview = new ShotlistOverviewView(document.context(), &window);
        layout->addWidget(sidebar);
        layout->addWidget(overview, 1);
        window.resize(1400, 900);
        window.show();
        QCoreApplication::processEvents();
        SidebarShotTree& tree = *sidebar;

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
        while ((tree.treeModel()->rowCount() < lines || overview->model()->rowCount() < lines) &&
               Clock::now() < limit) {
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
