// A saved shoot of 1,000 shots opened in a window, one shot with a nickname of the given
// size (0: none of that kind): the time from the open until the sidebar and the overview
// show every shot, the highest resident set of the process meanwhile and the resident set
// once the window has settled. The document is made before the clock starts and the
// highest mark is cleared then, so what it costs to make the long text is not counted.
// Its own executable: the resident set is the whole process's.

#include "MainLoopTurns.h"
#include "PrivateHome.h"
#include "ResidentMemory.h"
#include "ShownShots.h"
#include "SizeFromEnvironment.h"
#include "WindowApplication.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "platform/sql/Configuration.h"
#include "platform/sql/Database.h"

#include <QApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

using namespace Tessery;

namespace {

using Clock = std::chrono::steady_clock;
using Application = BenchSupport::WindowApplication;

using BenchSupport::clearHighestResident;
using BenchSupport::highestResidentMiB;

const int shotCount = BenchSupport::sizeFromEnvironment("LONG_TEXT_SHOTS", 1000);

bool waitFor(const std::function<bool()>& condition) {
    return BenchSupport::waitFor(condition, std::chrono::minutes(5));
}

void settle(std::chrono::milliseconds duration) {
    BenchSupport::settle(duration);
}

// A new document saved with `shotCount` shots; shot 1's nickname is `longBytes` of text
// when that is above 0. SQLite makes the long text itself, so it never passes through
// this process's heap.
QString savedDocument(Application& app, qint64 longBytes) {
    const QString path = app.savedNewDocument(QStringLiteral("Shoot %1.shotlist").arg(longBytes));
    settle(std::chrono::milliseconds(50));
    Platform::Sql::Database db(path, Platform::Sql::Configuration());
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO shotlist (name, setList) SELECT printf('Look %06d', i), "
                              "printf('Day %d', i % 4) FROM n"),
               {shotCount});
    if (longBytes > 0) {
        db.execute(QStringLiteral("UPDATE shotlist SET nickname = replace(hex(zeroblob(?)), '00', 'Ab') "
                                  "WHERE id = 1"),
                   {longBytes / 2});
    }
    return path;
}

void BM_OpenWithLongText(benchmark::State& state) {
    const qint64 longBytes = state.range(0) * 1024 * 1024;
    Application app;
    const QString document = savedDocument(app, longBytes);
    double seconds = 0;
    double opened = 0;
    double before = 0;
    double highest = 0;
    double shown = 0;
    for (auto _ : state) {
        settle(std::chrono::milliseconds(300));
        before = BenchSupport::residentMiB();
        clearHighestResident();
        const auto start = Clock::now();
        DocumentWindow* window = app.scene->openPath(document, nullptr);
        opened = std::chrono::duration<double>(Clock::now() - start).count();
        if (window == nullptr || !waitFor([&] { return BenchSupport::showsShots(*window, shotCount); })) {
            state.SkipWithError(("the shots were not shown " + app.takeSaid()).c_str());
            break;
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        settle(std::chrono::milliseconds(1000));
        highest = highestResidentMiB();
        shown = BenchSupport::residentMiB();
    }
    state.counters["document_MiB"] = double(QFileInfo(document).size()) / (1024.0 * 1024.0);
    state.counters["to_shown_s"] = seconds;
    // The open alone, its copy and checks, before the window's queries.
    state.counters["to_opened_s"] = opened;
    state.counters["before_MiB"] = before;
    state.counters["highest_MiB"] = highest;
    state.counters["settled_MiB"] = shown;
    state.counters["highest_over_before_MiB"] = highest - before;
}
BENCHMARK(BM_OpenWithLongText)
    ->ArgName("long_MiB")
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return BenchSupport::runWindowInPrivateHome<QApplication>(argc, argv);
}
