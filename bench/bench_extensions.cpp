/*
 * Times the project's regular-expression wrapper and one string helper. It builds an expression
 * from the same capture pattern on every iteration, and from a rotating set of 1,000 variants of
 * it. It matches that pattern against generated capture paths and repeatedly grows a name with
 * incrementingCounter. The pattern is a file-level constant, and the match benchmark builds its
 * paths once, outside the timed loop, so only construction, matching or counting is measured.
 */
#include "foundation/extensions/RegularExpression.h"
#include "foundation/extensions/StringExtensions.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using TessExtensions::RegularExpression;

namespace {

// A rendered capture pattern as the document's regexp function sees it, against capture-file paths.
const QString capturePattern = QStringLiteral(
    "^/Volumes/Shoot/Capture/(?<shot>[\\w\\-]+?)_(?<frame>\\d{4})(?:_(?<variant>[A-Z]))?\\.(?:CR3|NEF|ARW)$");

// Each path is Look-<i mod 50>_<i as four zero-padded digits>.CR3; i = 123 gives Look-23_0123.CR3.
// Up to 10,000 paths the frame stays four digits, so every path fits the pattern's \d{4}.
QStringList paths(int count) {
    QStringList result;
    for (int i = 0; i < count; ++i) {
        result.append(
            QStringLiteral("/Volumes/Shoot/Capture/Look-%1_%2.CR3").arg(i % 50).arg(i, 4, 10, QChar(u'0')));
    }
    return result;
}

void BM_CompileCached(benchmark::State& state) {
    for (auto _ : state) {
        const RegularExpression expression(capturePattern);
        benchmark::DoNotOptimize(expression.captureGroupCount());
    }
}
BENCHMARK(BM_CompileCached);

void BM_CompileDistinct(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // More distinct patterns than the cache holds, so every one compiles.
        const RegularExpression expression(capturePattern + QStringLiteral("|x%1").arg(i++ % 1000));
        benchmark::DoNotOptimize(expression.captureGroupCount());
    }
}
BENCHMARK(BM_CompileDistinct);

void BM_MatchPaths(benchmark::State& state) {
    const RegularExpression expression(capturePattern);
    const QStringList texts = paths(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int matched = 0;
        for (const QString& text : texts) {
            if (const auto match = expression.firstMatch(text)) {
                // A match counts only when its frame group captured, and DoNotOptimize keeps the
                // whole loop from being dropped.
                matched += match->matchedString(QStringLiteral("frame")) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MatchPaths)->Arg(1000)->Arg(10000);

void BM_IncrementingCounter(benchmark::State& state) {
    QString name = QStringLiteral("Pattern");
    for (auto _ : state) {
        name = TessExtensions::incrementingCounter(name);
        // Whatever incrementingCounter grows the name into, it is set back once it passes 64
        // characters, so the length of the string stays bounded.
        if (name.size() > 64) {
            name = QStringLiteral("Pattern");
        }
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_IncrementingCounter);

} // namespace

BENCHMARK_MAIN();
