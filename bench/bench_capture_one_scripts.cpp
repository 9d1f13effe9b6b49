// Costs of writing the Capture One adjustment scripts: every value checked or quoted,
// lines sorted by scalar order after composition, for one adjustment and for all.
#include "capture_one/capture_one/InlineScripts.h"

#include <benchmark/benchmark.h>

namespace {

using namespace CaptureOne;

void BM_SetAndReturnScript(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            setAndReturnScript(CaptureOneAdjustment::exposure, QStringLiteral("0.5"), true));
    }
}
BENCHMARK(BM_SetAndReturnScript);

void BM_EverySelectedScriptAllAdjustments(benchmark::State& state) {
    AdjustmentValues values;
    for (const CaptureOneAdjustment adjustment : allCaptureOneAdjustments()) {
        values.emplace(adjustment, QStringLiteral("value \"%1\" \\").arg(rawValue(adjustment)));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(everySelectedScript(values));
    }
}
BENCHMARK(BM_EverySelectedScriptAllAdjustments);

void BM_SelectedVariantsScriptAllAdjustments(benchmark::State& state) {
    AdjustmentTexts values;
    for (const CaptureOneAdjustment adjustment : allCaptureOneAdjustments()) {
        values.emplace(adjustment, QStringLiteral("-0.25"));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectedVariantsScript(values, false, false));
    }
}
BENCHMARK(BM_SelectedVariantsScriptAllAdjustments);

} // namespace

BENCHMARK_MAIN();
