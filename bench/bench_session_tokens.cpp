// Rendering the default capture pattern into the expression that claims a shot's files, and
// one whole assignment pass: every shot, in claiming order, claims its files as indexing does
// (Keelstone::assignCaptureFiles) in an in-memory document of `files` unassigned capture files
// spread over `shots` shots.

#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Keelstone;
using namespace Platform::Sql;

// The default pattern is decoded once before the loop, so each iteration times only rendering the
// decoded items against one fixed shot's content.
void renderCaptureExpression(benchmark::State& state) {
    const Quillmark::TokenManager& manager = sessionShared();
    const Quillmark::PatternItems items = manager.decode(MatchingPattern::defaultPattern().pattern);
    const KeelstoneContent content(Shot(1, QStringLiteral("Smith (Day 1)")), std::nullopt, std::nullopt,
                                   std::nullopt, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.renderTokens(items, content));
    }
}
BENCHMARK(renderCaptureExpression);

void assignCaptureFiles(benchmark::State& state) {
    const int shots = int(state.range(0));
    const int filesPerShot = int(state.range(1));
    for (auto _ : state) {
        // Creating and filling the database is excluded from timing; a fresh in-memory database
        // each iteration means every pass starts with all files unassigned.
        state.PauseTiming();
        DatabaseQueue queue(QStringLiteral(":memory:"), SessionRepository::configuration());
        SessionRepository(queue).prepare();
        queue.write([&](Database& db) {
            for (int s = 0; s < shots; ++s) {
                const QString name = QStringLiteral("Look %1").arg(s);
                Shot shot(std::nullopt, name);
                insert(db, shot);
                for (int f = 0; f < filesPerShot; ++f) {
                    // The path uses the shot name as both folder and file stem with a four-digit
                    // zero-padded index, e.g. shot 3, file 7 gives Look 3/Look 3_0007.IIQ.
                    CaptureFile file(std::nullopt,
                                     QStringLiteral("%1/%1_%2.IIQ").arg(name).arg(f, 4, 10, QChar(u'0')), 100,
                                     0, ColorTag::none, std::nullopt);
                    insert(db, file);
                }
            }
        });
        state.ResumeTiming();
        queue.write([&](Database& db) {
            // The capture pattern is read and decoded once per pass, then shared by every shot's
            // assignment call.
            const MatchingPattern capture = MatchingPattern::capturePattern(db);
            const Quillmark::PatternItems items = sessionShared().decode(capture.pattern);
            for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
                Keelstone::assignCaptureFiles(db, shot, capture, items, sessionShared(), std::nullopt, true);
            }
        });
    }
    // Reports the file count per pass, e.g. 100 shots times 50 files gives 5,000.
    state.counters["files"] = double(shots) * filesPerShot;
}
// Measured in wall-clock time rather than CPU time.
BENCHMARK(assignCaptureFiles)->Args({20, 50})->Args({100, 50})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
