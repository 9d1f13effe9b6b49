// Decoding and rendering five-token naming patterns: the per-file cost of matching and of
// expected output paths. The manager's token expression is compiled once, before timing.
// "dated" adds an image-date token, whose ICU formatter is made on its first rendering.

#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/TokenManager.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

using namespace Quillmark;

// The two patterns share their first four tokens; this one ends with a Fixed token, while
// `datedPattern` ends with an ImageDate token followed by literal text.
const QString textPattern =
    QStringLiteral("{Text shotSetList}/{Text shotName}/{Text shotName}_{BasicCounter capture\x1E"
                   "4}{Fixed .iiq}");
const QString datedPattern =
    QStringLiteral("{Text shotSetList}/{Text shotName}/{Text shotName}_{BasicCounter capture\x1E"
                   "4}_{ImageDate year\x1E"
                   "yyyy}.iiq");

// The benchmark argument `dated` picks the pattern: 0 selects `textPattern` and 1 selects
// `datedPattern`.
const QString& pattern(const benchmark::State& state) {
    return state.range(0) == 0 ? textPattern : datedPattern;
}

// The static is built on the first call, which falls inside the first timed iteration of whichever
// rendering benchmark runs first. The date is fixed and carries an explicit UTC zone.
const DictionaryTokenContext& context() {
    static const DictionaryTokenContext values{
        {"shotSetList", QStringLiteral("Spring Set")},
        {"shotName", QStringLiteral("A Long Shot")},
        {"capture", 42},
        {"exifDate", QDateTime(QDate(2024, 5, 17), QTime(10, 30), QTimeZone::utc())},
    };
    return values;
}

void decodePattern(benchmark::State& state) {
    const TokenManager& manager = TokenManager::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.decode(pattern(state)));
    }
}

void renderDecodedItems(benchmark::State& state) {
    const TokenManager& manager = TokenManager::shared();
    // The items are decoded once, before timing, so the loop measures rendering alone;
    // `decodeAndRenderPattern` passes the string each time and so measures both steps.
    const PatternItems items = manager.decode(pattern(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.renderTokens(items, context()));
    }
}

void decodeAndRenderPattern(benchmark::State& state) {
    const TokenManager& manager = TokenManager::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.renderTokens(pattern(state), context()));
    }
}

void patterns(benchmark::internal::Benchmark* benchmark) {
    // Each case runs a fixed 100,000 iterations instead of a count chosen by the library, and its
    // argument is reported under the name `dated`.
    benchmark->ArgName("dated")->Arg(0)->Arg(1)->Iterations(100000)->Unit(benchmark::kNanosecond);
}

BENCHMARK(decodePattern)->Apply(patterns);
BENCHMARK(renderDecodedItems)->Apply(patterns);
BENCHMARK(decodeAndRenderPattern)->Apply(patterns);

} // namespace

BENCHMARK_MAIN();
