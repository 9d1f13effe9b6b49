/*
 * Measures how long Arborlin::buildTree takes to build a tree from 1,000 and from 5,000 BasicNode
 * items, in two shapes: titles holding a '/' spread over 40 "Look" prefixes, and flat "Shot"
 * titles. Each benchmark builds its item vector before the timed loop. buildTree then rebuilds the
 * tree once per iteration from that same vector, passing title and path accessors, and reports an
 * item rate.
 */
#include "ui_kit/arborlin/BasicNode.h"
#include "ui_kit/arborlin/Node.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Shots of a large session: "Look 12/Shot 345", spread over a few dozen groups.
std::vector<Arborlin::BasicNode> sessionItems(int count) {
    std::vector<Arborlin::BasicNode> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // With count 1000, i = 0 gives "Look 0/Shot 1000" and i = 41 gives "Look 1/Shot 959", so
        // shot numbers arrive in descending order.
        items.emplace_back(QStringLiteral("Look %1/Shot %2").arg(i % 40).arg(count - i));
    }
    return items;
}

std::vector<Arborlin::BasicNode> flatItems(int count) {
    std::vector<Arborlin::BasicNode> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        items.emplace_back(QStringLiteral("Shot %1").arg(count - i));
    }
    return items;
}

void buildTree(benchmark::State& state, const std::vector<Arborlin::BasicNode>& items) {
    for (auto _ : state) {
        auto nodes = Arborlin::buildTree<Arborlin::BasicNode>(
            items, [](const Arborlin::BasicNode& item) { return item.title(); },
            [](const Arborlin::BasicNode& item) { return item.path(); });
        benchmark::DoNotOptimize(nodes);
    }
    // Iterations times item count lets the report show a per-item rate rather than only time per
    // build.
    state.SetItemsProcessed(state.iterations() * std::int64_t(items.size()));
}

void BM_buildGroupedTree(benchmark::State& state) {
    buildTree(state, sessionItems(int(state.range(0))));
}
void BM_buildFlatTree(benchmark::State& state) {
    buildTree(state, flatItems(int(state.range(0))));
}

BENCHMARK(BM_buildGroupedTree)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_buildFlatTree)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
