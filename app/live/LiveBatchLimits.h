#pragma once

#include <chrono>
#include <cstddef>

namespace Tessery {

// How long the first of a batch waits for events that come with it (a RAW file's
// sidecars), the most events one transaction takes, and the time after which a
// transaction takes no more, so that observers see a long backlog in steps.
struct LiveBatchLimits {
    static constexpr std::chrono::milliseconds batchWindow{20};
    static constexpr std::size_t maximumBatch = 500;
    static constexpr std::chrono::milliseconds batchBudget{150};
};

} // namespace Tessery
