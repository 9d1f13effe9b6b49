/*
 * Supplies the one shared clock that reads the steady clock and the wall clock, for watchers not
 * under test.
 */
#include "app/live/LiveClock.h"

namespace Tessery {

namespace {

class SteadyClock final : public LiveClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const LiveClock& LiveClock::steady() {
    // Built once, on the first call, and shared by every caller after.
    static const SteadyClock clock;
    return clock;
}

} // namespace Tessery
