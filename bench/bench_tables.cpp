// The two live tables during a shoot of 1,000 shots and 100,000 capture files with two
// output patterns: from the commit of one new capture file to both the overview model
// and the "All Files" model holding it, and the main-thread time each model spends
// applying one delivery (the goal is well under a 16 ms frame); the "All Files" list
// refreshed by its edit beside the full fetch and full apply it replaces. And the file
// table as a window shows it: the repaint of a 42-row shot with every column shown
// beside the same without the Date column, and "All Files" opened on the 100,000 files
// until its first screenful is painted beside a shot's 100 files, and the memory it
// holds once all its rows are in.

#include "ShootRows.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/CaptureFileStatusRefresher.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

using namespace Platform::Sql;
using namespace Tessery;

namespace {

constexpr int shotCount = 1000;
constexpr int filesPerShot = 100;

using Clock = std::chrono::steady_clock;

struct Shoot {
    QTemporaryDir folder;
    std::unique_ptr<DatabaseQueue> queue;
    std::vector<QString> patternNames;
    int nextFile = 0;
};

Shoot& shoot() {
    static Shoot instance = [] {
        Shoot made;
        made.queue = std::make_unique<DatabaseQueue>(made.folder.filePath(QStringLiteral("Shoot.shotlist")),
                                                     Keelstone::SessionRepository::configuration());
        Keelstone::SessionRepository(*made.queue).prepare();
        made.queue->write([&](Database& db) {
            std::vector<Keelstone::MatchingPattern> patterns{
                Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"), true,
                                                   false, db),
                Keelstone::MatchingPattern::create(QStringLiteral("Web \"JPEG\""),
                                                   QStringLiteral("{Filename}"), true, false, db)};
            BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
            for (const auto& pattern : patterns) {
                made.patternNames.push_back(pattern.name);
            }
        });
        return made;
    }();
    return instance;
}

// Every file of the shoot as the "All Files" table shows them.
std::vector<Keelstone::CaptureFileStatus> allFileRows(Shoot& data) {
    return data.queue->read([&](Database& db) {
        return CaptureFileShotQuery{std::nullopt, captureFileStatusDefaultSortOrder(), false}
            .fetch(db)
            .toVector();
    });
}

// A model fed by its observed query as the views feed theirs, timing each application.
template <typename Model, typename Query>
struct ObservedTable {
    ObservedTable(DatabaseQueue& queue, const Query& query, const std::vector<QString>& patterns)
        : observer(queue) {
        model.setOutputPatterns(patterns);
        observer.onChange = [this](const typename Query::Value& rows) {
            const auto start = Clock::now();
            model.setRows(rows);
            applied += Clock::now() - start;
            ++deliveries;
        };
        observer.setQuery(query);
    }

    Model model;
    QueryObserver<Query> observer;
    Clock::duration applied{};
    int deliveries = 0;
};

// Runs the event loop until `condition` holds, waiting for events in between
// (processEvents with a time limit would spin instead).
void waitUntil(const std::function<bool()>& condition) {
    QTimer wakeUp;
    wakeUp.start(20);
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_NewFileReachesBothTables(benchmark::State& state) {
    Shoot& data = shoot();
    ObservedTable<ShotlistOverviewModel, ShotInfoQuery> overview(*data.queue, {shotInfoDefaultSortOrder()},
                                                                 data.patternNames);
    ObservedTable<ShotFilesModel, CaptureFileShotQuery> files(
        *data.queue, {std::nullopt, captureFileStatusDefaultSortOrder(), false}, data.patternNames);
    waitUntil([&] { return overview.deliveries > 0 && files.deliveries > 0; });
    Clock::duration overviewApplied{};
    Clock::duration filesApplied{};
    int deliveries = 0;
    for (auto _ : state) {
        const int overviewBefore = overview.deliveries;
        const int filesBefore = files.deliveries;
        overview.applied = files.applied = {};
        const auto start = Clock::now();
        const std::int64_t id = data.queue->write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, 1000, 0, 0, 500)"),
                {QStringLiteral("Look 500/New_%1.IIQ").arg(data.nextFile++)});
            return db.lastInsertedRowID();
        });
        waitUntil([&] {
            return files.model.rowOfKey(id).has_value() && overview.deliveries > overviewBefore &&
                   files.deliveries > filesBefore;
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        overviewApplied += overview.applied;
        filesApplied += files.applied;
        ++deliveries;
    }
    const auto perDelivery = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / std::max(deliveries, 1);
    };
    state.counters["overview_apply_ms"] = perDelivery(overviewApplied);
    state.counters["files_apply_ms"] = perDelivery(filesApplied);
    state.counters["file_rows"] = static_cast<double>(files.model.rowCount());
}
BENCHMARK(BM_NewFileReachesBothTables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The main-thread work alone: the "All Files" model applying a delivery that holds one
// more file in the middle, then one without it again.
void BM_FilesModelAppliesOneNewFile(benchmark::State& state) {
    Shoot& data = shoot();
    const auto without = allFileRows(data);
    auto with = without;
    Keelstone::CaptureFileStatus added = with[with.size() / 2];
    added.captureFile.id = 1'000'000'000;
    added.captureFile.path += QStringLiteral("_new");
    with.insert(with.begin() + static_cast<std::ptrdiff_t>(with.size() / 2) + 1, added);
    // Shared, as the observer hands its lists to the model.
    const auto shared = [](const std::vector<Keelstone::CaptureFileStatus>& rows) {
        return std::make_shared<const std::vector<Keelstone::CaptureFileStatus>>(rows);
    };
    const auto withShared = shared(with);
    const auto withoutShared = shared(without);
    ShotFilesModel model;
    model.setOutputPatterns(data.patternNames);
    model.setRows(withoutShared);
    bool grow = true;
    for (auto _ : state) {
        model.setRows(grow ? withShared : withoutShared);
        grow = !grow;
    }
    state.counters["file_rows"] = static_cast<double>(without.size());
}
BENCHMARK(BM_FilesModelAppliesOneNewFile)->Unit(benchmark::kMillisecond);

// One new capture file in the middle of the "All Files" list, committed each
// iteration, and the table brought up to date. The anchor reads the whole list again
// and applies it; the refresh reads the new file alone and applies the edit. Each
// reports the database side (fetch_ms) and the main-thread side (apply_ms) apart.
struct NewFileRun {
    Shoot& data = shoot();
    CaptureFileShotQuery query{std::nullopt, captureFileStatusDefaultSortOrder(), false};
    ShotFilesModel model;
    Clock::duration fetched{};
    Clock::duration applied{};

    NewFileRun() { model.setOutputPatterns(data.patternNames); }

    // Commits one new file of shot 500.
    void addFile() {
        data.queue->write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, 1000, 0, 0, 500)"),
                {QStringLiteral("Look 500/Refresh_%1.IIQ").arg(data.nextFile++)});
        });
    }

    template <typename Rows>
    void apply(const Rows& rows, benchmark::State& state, Clock::time_point start) {
        const auto read = Clock::now();
        model.setRows(rows);
        const auto done = Clock::now();
        fetched += read - start;
        applied += done - read;
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
    }

    void report(benchmark::State& state) const {
        const double iterations =
            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["fetch_ms"] = std::chrono::duration<double, std::milli>(fetched).count() / iterations;
        state.counters["apply_ms"] = std::chrono::duration<double, std::milli>(applied).count() / iterations;
        state.counters["file_rows"] = static_cast<double>(model.rowCount());
    }
};

void BM_NewFileByFullFetchAndApply(benchmark::State& state) {
    NewFileRun run;
    run.model.setRows(run.data.queue->read([&](Database& db) { return run.query.fetch(db); }));
    for (auto _ : state) {
        run.addFile();
        const auto start = Clock::now();
        const auto rows = run.data.queue->read([&](Database& db) { return run.query.fetch(db); });
        run.apply(rows, state, start);
    }
    run.report(state);
}
BENCHMARK(BM_NewFileByFullFetchAndApply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NewFileByRefreshAndEdit(benchmark::State& state) {
    NewFileRun run;
    CaptureFileStatusRefresher refresher(run.query);
    // The database keeps its commit observers: this one outlives the benchmark.
    const auto changes = std::make_shared<std::vector<RowChange>>();
    std::vector<int> followers;
    run.data.queue->write([&](Database& db) {
        for (const auto& rows : CaptureFileStatusRefresher::followedRows()) {
            followers.push_back(db.followRowChanges(rows));
        }
        db.addCommitObserver([changes](Database& committed, const TableSet&) {
            const auto& recorded = committed.committedRowChanges();
            changes->insert(changes->end(), recorded.changes.begin(), recorded.changes.end());
        });
    });
    run.model.setRows(run.data.queue->read([&](Database& db) { return refresher.fetch(db); }));
    for (auto _ : state) {
        changes->clear();
        run.addFile();
        const auto start = Clock::now();
        const auto rows = run.data.queue->read([&](Database& db) { return refresher.refresh(db, *changes); });
        if (!rows || !rows->edit()) {
            state.SkipWithError("the refresh fell back to a full fetch");
            break;
        }
        run.apply(*rows, state, start);
    }
    run.data.queue->write([&](Database& db) {
        for (const int follower : followers) {
            db.unfollowRowChanges(follower);
        }
    });
    run.report(state);
}
BENCHMARK(BM_NewFileByRefreshAndEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The copy of one delivered file list that the observer keeps on the main thread.
void BM_CopyOfOneFilesDelivery(benchmark::State& state) {
    Shoot& data = shoot();
    const auto rows = allFileRows(data);
    for (auto _ : state) {
        auto copy = rows;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyOfOneFilesDelivery)->Unit(benchmark::kMillisecond);

// The same shoot in a worker's document, as a window holds it, with one more shot of
// 42 files that carry every piece of metadata the table shows.
struct WindowShoot {
    QTemporaryDir settings;
    Platform::UserDefaults defaults{settings.filePath(QStringLiteral("defaults.ini"))};
    SessionWorker worker{false};
    std::int64_t tableShot = 0;
    std::int64_t hundredFileShot = 0;
    int files = 0;

    WindowShoot() {
        worker.dbQueue().write([&](Database& db) {
            std::vector<Keelstone::MatchingPattern> patterns{
                Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"), true,
                                                   false, db),
                Keelstone::MatchingPattern::create(QStringLiteral("Web \"JPEG\""),
                                                   QStringLiteral("{Filename}"), true, false, db)};
            BenchSupport::insertShootRows(db, patterns, shotCount, filesPerShot);
            hundredFileShot = *db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT id FROM shotlist WHERE name = 'Look 500'"));
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Table')"));
            tableShot = db.lastInsertedRowID();
            for (int i = 0; i < 42; ++i) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, "
                                          "shotlistId, exposureDate, exposureAperture, exposureShutterSpeed, "
                                          "exposureISO, metadataSource) VALUES (?, ?, ?, ?, ?, ?, 2.8, "
                                          "0.004, 100, 'xmp')"),
                           {QStringLiteral("Table/Table_%1.IIQ").arg(i, 4, 10, QLatin1Char('0')),
                            std::int64_t{40'000'000} + i, std::int64_t(i % 6), std::int64_t(i % 8), tableShot,
                            QStringLiteral("2024-05-01 10:%1:00.000").arg(i, 2, 10, QLatin1Char('0'))});
            }
            files = int(*db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile")));
        });
    }

    ViewContext context() { return {worker.queries(), worker.edits(), nullptr, &defaults}; }
};

WindowShoot& windowShoot() {
    static WindowShoot instance;
    return instance;
}

// The paint of the visible rows of a shot's 42 files with every column shown (the
// anchor hides the Date column), the table tall enough to show them all.
void BM_FileTableRepaint(benchmark::State& state) {
    const bool dateShown = state.range(0) != 0;
    WindowShoot& data = windowShoot();
    ShotFilesView view(data.context(), {data.tableShot, false});
    view.resize(1600, 1200);
    view.show();
    waitUntil([&] { return view.model()->rowCount() == 42 && view.model()->columnCount() > 9; });
    QHeaderView* header = view.table()->horizontalHeader();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        header->setSectionHidden(column, column == ShotFilesModel::date && !dateShown);
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.table()->viewport()->repaint();
    }
    state.counters["rows"] = double(view.model()->rowCount());
}
BENCHMARK(BM_FileTableRepaint)->ArgName("dateShown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the click that opens a file list (the view made for the selection) to its first
// screenful painted: "All Files" of the 100,000 files, the anchor a shot's 100 files.
void BM_FileListFirstScreenful(benchmark::State& state) {
    const bool allFiles = state.range(0) != 0;
    WindowShoot& data = windowShoot();
    const int screenful = 40;
    for (auto _ : state) {
        const auto start = Clock::now();
        ShotFilesView view(data.context(),
                           {allFiles ? std::nullopt : std::optional(data.hundredFileShot), false});
        view.resize(1200, 1000);
        view.show();
        waitUntil([&] { return view.model()->rowCount() >= screenful; });
        view.table()->viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["first_rows"] = double(view.model()->rowCount());
        // The rest of the list arrives before the next click, untimed, so no read of
        // this one is still running when the next starts.
        const int whole = allFiles ? data.files : filesPerShot;
        waitUntil([&] { return view.model()->rowCount() == whole; });
    }
    state.counters["files"] = double(allFiles ? data.files : filesPerShot);
}
BENCHMARK(BM_FileListFirstScreenful)
    ->ArgName("allFiles")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The memory an open file list holds: the heap in use with "All Files" of the 100,000
// files shown (all rows delivered) less the heap in use before it opened, beside a
// shot's 100 files.
void BM_FileListMemory(benchmark::State& state) {
    const bool allFiles = state.range(0) != 0;
    WindowShoot& data = windowShoot();
    const auto inUse = [] {
        ::malloc_trim(0);
        return double(::mallinfo2().uordblks) / (1024.0 * 1024.0);
    };
    double held = 0;
    for (auto _ : state) {
        const double before = inUse();
        {
            ShotFilesView view(data.context(),
                               {allFiles ? std::nullopt : std::optional(data.hundredFileShot), false});
            view.resize(1200, 1000);
            view.show();
            const int whole = allFiles ? data.files : filesPerShot;
            waitUntil([&] { return view.model()->rowCount() == whole; });
            QCoreApplication::processEvents();
            held = inUse() - before;
        }
        QCoreApplication::processEvents();
    }
    state.counters["held_MiB"] = held;
    state.counters["files"] = double(allFiles ? data.files : filesPerShot);
}
BENCHMARK(BM_FileListMemory)
    ->ArgName("allFiles")
    ->Arg(0)
    ->Arg(1)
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
