// The resident memory of the document window as a photographer imports a shot list of
// 200,000 lines (File › Import Shotlist) into a saved document: the window as the
// application opens it, with the sidebar's shot tree and the shotlist overview showing
// every shot, then a switch to one shot and back to the overview, then one shot's
// set list changed (every observer of the shots delivers the whole list again). The anchor is the same
// process before the import: what each shot costs the window, in KiB. Its own
// executable: the resident set is the whole process's.

#include "MainLoopTurns.h"
#include "PrivateHome.h"
#include "ResidentMemory.h"
#include "ShownShots.h"
#include "WindowApplication.h"
#include "app/data/AppDefaults.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/TesseryApp.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/defaults/UserDefaults.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>

using namespace Tessery;

namespace {

constexpr int listLines = 200000;

using Clock = std::chrono::steady_clock;

using BenchSupport::highestResidentMiB;
using BenchSupport::residentMiB;

bool waitFor(const std::function<bool()>& condition) {
    return BenchSupport::waitFor(condition, std::chrono::minutes(2));
}

void settle(std::chrono::milliseconds duration) {
    BenchSupport::settle(duration);
}

using Application = BenchSupport::WindowApplication;

// A new document saved empty, as a photographer starts a shoot before importing its list.
QString savedDocument(Application& app) {
    const QString path = app.savedNewDocument(QStringLiteral("Shoot.shotlist"));
    settle(std::chrono::milliseconds(50));
    return path;
}

// A shot list of `lines` names, one a line, as a shoot's planning sheet exports them.
QString shotList(Application& app, int lines) {
    const QString path = app.folder.filePath(QStringLiteral("Shots.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QByteArray text;
    for (int line = 1; line <= lines; ++line) {
        text +=
            QStringLiteral("Look %1 Outfit %2\n").arg(line, 6, 10, QLatin1Char('0')).arg(line % 40).toUtf8();
    }
    file.write(text);
    return path;
}

bool shows(DocumentWindow& window, int shots) {
    return BenchSupport::showsShots(window, shots);
}

void BM_ShotImportResidentMemory(benchmark::State& state) {
    const int lines = int(state.range(0));
    Application app;
    const QString document = savedDocument(app);
    const QString list = shotList(app, lines);
    double opened = 0;
    double imported = 0;
    double switched = 0;
    double redelivered = 0;
    double highest = 0;
    for (auto _ : state) {
        DocumentWindow* window = app.scene->openPath(document, nullptr);
        if (window == nullptr || !waitFor([&] { return shows(*window, 0); })) {
            state.SkipWithError("the document did not open");
            break;
        }
        settle(std::chrono::milliseconds(500));
        opened = residentMiB();
        SessionWorker& worker = window->worker();
        const auto tracked = [&](const std::function<bool()>& condition) {
            return waitFor([&] {
                highest = std::max(highest, residentMiB());
                return condition();
            });
        };
        worker.shotlist().importShots(QUrl::fromLocalFile(list));
        if (!tracked([&] { return !worker.window().working() && shows(*window, lines); })) {
            state.SkipWithError("the shots were not shown");
            break;
        }
        settle(std::chrono::milliseconds(1000));
        imported = residentMiB();

        // A shot's files and back to the overview: the overview's model is made anew.
        auto* tree = window->findChild<SidebarShotTree*>();
        const std::int64_t first =
            tree->treeModel()->index(0, 0).data(SidebarTreeModel::ShotIDRole).toLongLong();
        worker.window().setNavigation(ContentViewSelection::shot(first));
        settle(std::chrono::milliseconds(300));
        worker.window().setNavigation(ContentViewSelection::section(ContentViewSelection::Kind::overview));
        if (!tracked([&] { return shows(*window, lines); })) {
            state.SkipWithError("the overview did not come back");
            break;
        }
        settle(std::chrono::milliseconds(1000));
        switched = residentMiB();

        // One shot's set list: every observer of the shots delivers the whole list again.
        auto* overview = window->findChild<ShotlistOverviewView*>();
        worker.shotlist().updateSetList(first, QStringLiteral("Day One"));
        const auto setListShown = [&] {
            const auto row = overview->model()->rowOfKey(first);
            const SidebarNode* node = tree->treeModel()->node(tree->treeModel()->indexOfShot(first));
            return row && overview->model()->row(*row).shot.setList == QStringLiteral("Day One") && node &&
                   node->shot && node->shot->shot.setList == QStringLiteral("Day One");
        };
        if (!tracked([&] {
                return !worker.window().working() && setListShown() && !tree->treeModel()->isPending();
            })) {
            state.SkipWithError("the changed shot was not shown");
            break;
        }
        settle(std::chrono::milliseconds(1000));
        redelivered = residentMiB();
        highest = std::max(highest, redelivered);
    }
    state.counters["opened_MiB"] = opened;
    state.counters["imported_MiB"] = imported;
    state.counters["switched_MiB"] = switched;
    state.counters["redelivered_MiB"] = redelivered;
    state.counters["highest_MiB"] = highest;
    state.counters["process_highest_MiB"] = highestResidentMiB();
    // What each shot the window shows costs it, after the later deliveries.
    const double later = std::max(switched, redelivered);
    state.counters["later_MiB"] = later;
    // What each shot costs the window, at the highest of the settled states.
    state.counters["per_shot_KiB"] = (std::max(imported, later) - opened) * 1024.0 / lines;
}
BENCHMARK(BM_ShotImportResidentMemory)
    ->ArgName("lines")
    ->Arg(listLines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Settings, presets and working copies go to folders of the benchmark's own.
    return BenchSupport::runWindowInPrivateHome<QApplication>(argc, argv);
}
