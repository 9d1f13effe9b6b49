// Compiled by the house.live_roles test (cmake/CheckAnalysisRefusals.cmake), which expects
// the compiler to refuse each claim of the live loop's role below: outside the loop, the
// batch writer and the tests' door, no code plays it. Not part of any target.
#include "app/live/LiveLoopRole.h"
#include "app/live/LivePendingCount.h"

namespace {

using namespace Tessery;

// A room of the watcher that would write the loop's counts from its own thread.
struct Elsewhere {
    void claimAsTheRoleOfAThread(LivePendingCount& pending) {
        const Platform::ThreadRoleScope role(liveLoop);
        pending.setCatchUp(0, false);
    }
    void claimWithTheLoopsKey(LivePendingCount& pending) {
        const LiveLoopScope role{LiveLoopScope::Key()};
        pending.setCatchUp(0, false);
    }
    void claimWithAnEmptyKey(LivePendingCount& pending) {
        const LiveLoopScope role({});
        pending.setCatchUp(0, false);
    }
};

} // namespace
