// Assigning a shoot's capture files to its shots: 100,000 unassigned files spread
// over 1,000 shots (100 each, in 20 set lists), under the default capture pattern
// and the flat and grouped ready-made ones. "assignCaptureFiles" runs the
// assignment statement of every shot in claiming order; "updateShotlist" is the
// whole shot updater (reset, assignment, output lists and statuses).

#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace Keelstone;
using namespace Platform::Sql;

constexpr int shotCount = 1000;
constexpr int filesPerShot = 100;

// 0: the default pattern, 1: flat, 2: grouped by set list.
QString pattern(std::int64_t which) {
    switch (which) {
    case 1:
        return capturePatternPresets().at(0);
    case 2:
        return capturePatternPresets().at(2);
    default:
        return MatchingPattern::defaultPattern().pattern;
    }
}

// The file's path as the pattern would place it.
QString placedPath(std::int64_t which, const QString& set, const QString& name, int number) {
    const QString file = QStringLiteral("%1_%2.IIQ").arg(name).arg(number, 4, 10, QChar(u'0'));
    switch (which) {
    case 1:
        return file;
    case 2:
        return set + QLatin1Char('/') + name + QLatin1Char('/') + file;
    default:
        return name + QLatin1Char('/') + file;
    }
}

std::unique_ptr<DatabaseQueue> makeShoot(std::int64_t which) {
    auto queue = DatabaseQueue::inMemory(SessionRepository::configuration());
    SessionRepository(*queue).prepare();
    queue->write([&](Database& db) {
        MatchingPattern::capturePattern(pattern(which), db);
        for (int s = 0; s < shotCount; ++s) {
            const QString name = QStringLiteral("Look %1").arg(s);
            const QString set = QStringLiteral("Set %1").arg(s % 20);
            Shot shot(std::nullopt, name, std::nullopt, set);
            insert(db, shot);
            for (int f = 0; f < filesPerShot; ++f) {
                CaptureFile file(std::nullopt, placedPath(which, set, name, f), 100, 0, ColorTag::none,
                                 std::nullopt);
                insert(db, file);
            }
        }
    });
    return queue;
}

std::int64_t assignedCount(DatabaseQueue& queue) {
    return queue.read([](Database& db) {
        return db
            .fetchValue<std::int64_t>(
                QStringLiteral("SELECT COUNT(*) FROM captureFile WHERE shotlistId IS NOT NULL"))
            .value_or(0);
    });
}

void assignCaptureFilesToShots(benchmark::State& state) {
    const auto queue = makeShoot(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        queue->write(
            [](Database& db) { db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = NULL")); });
        state.ResumeTiming();
        queue->write([](Database& db) {
            const MatchingPattern capture = MatchingPattern::capturePattern(db);
            const auto items = sessionShared().decode(capture.pattern);
            for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
                assignCaptureFiles(db, shot, capture, items, sessionShared(), std::nullopt, true);
            }
        });
    }
    const std::int64_t assigned = assignedCount(*queue);
    if (assigned != std::int64_t(shotCount) * filesPerShot) {
        state.SkipWithError("not every file was assigned");
    }
    state.counters["files"] = double(assigned);
}
BENCHMARK(assignCaptureFilesToShots)
    ->ArgName("pattern")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One whole run of the shot updater, as indexing and reassignment start it.
void updateWithReset(Database& db) {
    const ShotUpdater updater(db, sessionShared(), std::nullopt);
    std::shared_ptr<Progress> progress;
    updater.updateShotlist(db, progress, true);
}

void updateShotlist(benchmark::State& state) {
    const auto queue = makeShoot(state.range(0));
    for (auto _ : state) {
        queue->write(updateWithReset);
    }
    state.counters["files"] = double(assignedCount(*queue));
}
BENCHMARK(updateShotlist)
    ->ArgName("pattern")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The shot updater when every file has an output the last output index found (arg 1),
// beside the same run with none found (arg 0, the anchor): the cost of keeping what was
// found when the lists are regenerated.
void updateShotlistWithOutputs(benchmark::State& state) {
    const auto queue = makeShoot(0);
    queue->write([](Database& db) {
        MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{SessionPath}/{Filename}.jpg"), true,
                                false, db);
        updateWithReset(db);
    });
    const bool found = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        queue->write([found](Database& db) {
            db.execute(QStringLiteral("UPDATE outputFile SET fileExists = ?"), {found ? 1 : 0});
        });
        state.ResumeTiming();
        queue->write(updateWithReset);
    }
    const auto kept = queue->read([](Database& db) {
        return db
            .fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM outputFile WHERE fileExists = 1"))
            .value_or(0);
    });
    if (kept != (found ? std::int64_t(shotCount) * filesPerShot : 0)) {
        state.SkipWithError("the found outputs were not kept");
    }
    state.counters["outputs found"] = double(kept);
}
BENCHMARK(updateShotlistWithOutputs)
    ->ArgName("found")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Progress changes are posted to the main thread; give them an application to reach.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
