// The sidebar at scale. One delivery of the shots in which one shot's file count
// changed, at 1,000, 10,000 and 50,000 ungrouped shots: the main thread's working time
// from the commit to the tree view laid out again (the goal is well under a 16 ms frame
// at 10,000 and a cost that grows linearly). And the import of a long shot list into a
// document whose window shows the sidebar: the longest the main thread stalls, read as
// the longest gap between the ticks of a 5 ms timer, beside a 1,000-line list; the
// window's overview table of all shots is shown beside the sidebar, as it is there.

#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main thread's event loop until `condition` holds or `limit` passes, waiting
// for events in between (processEvents with a time limit would spin instead).
void waitFor(const std::function<bool()>& condition, Clock::time_point limit) {
    QTimer wakeUp;
    wakeUp.start(20);
    while (!condition() && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The application, summing the main thread's time spent handling events (every
// delivery, timer, layout and paint arrives as one), outermost events only.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread() || m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        const auto start = Clock::now();
        const int type = event->type();
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const auto took = Clock::now() - start;
        m_busy += took;
        if (took > m_longest) {
            m_longest = took;
            m_longestEvent = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(name));
        }
        --m_depth;
        return handled;
    }

    // The longest event handled since the last call, and what it was.
    std::pair<Clock::duration, QString> takeLongest() {
        auto longest = std::make_pair(m_longest, m_longestEvent);
        m_longest = {};
        m_longestEvent.clear();
        return longest;
    }

    static TimedApplication& instance() {
        return *static_cast<TimedApplication*>(QCoreApplication::instance());
    }
    Clock::duration busy() const { return m_busy; }

private:
    thread_local static inline int m_depth = 0;
    Clock::duration m_busy{};
    Clock::duration m_longest{};
    QString m_longestEvent;
};

// The main thread's time spent on events since the last restart.
class MainThreadBusyTime {
public:
    void restart() { m_from = TimedApplication::instance().busy(); }
    Clock::duration busy() const { return TimedApplication::instance().busy() - m_from; }

private:
    Clock::duration m_from = TimedApplication::instance().busy();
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

    ViewContext context() { return {worker->queries(), worker->edits(), nullptr, &defaults}; }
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
    // The whole list first: a long tree arrives in slices, and the middle shot's row may
    // be among the first while later slices are still to come.
    waitFor([&] { return count().isValid() && tree.treeModel()->rowCount() == shots; }, limit);
    QCoreApplication::processEvents();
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
        waitFor([&] { return tree.deliveries() != deliveries && count().toLongLong() == files; }, limit);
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
    ->Iterations(20);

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
        TimedApplication::instance().takeLongest();
        sinceTick.start();
        ticks.start();
        document.worker->shotlist().importShots(QUrl::fromLocalFile(list));
        const auto limit = Clock::now() + std::chrono::minutes(3);
        waitFor(
            [&] { return tree.treeModel()->rowCount() >= lines && overview->model()->rowCount() >= lines; },
            limit);
        const auto end = Clock::now();
        ticks.stop();
        gap = std::max(gap, sinceTick.elapsed());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        longestGap = std::max(longestGap, double(gap));
        const auto [longest, what] = TimedApplication::instance().takeLongest();
        state.SetLabel(QStringLiteral("longest event %1 ms: type %2")
                           .arg(std::chrono::duration<double, std::milli>(longest).count(), 0, 'f', 0)
                           .arg(what)
                           .toStdString());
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
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
