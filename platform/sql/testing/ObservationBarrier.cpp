#include "platform/sql/testing/ObservationBarrier.h"

#include "platform/concurrency/MainThread.h"
#include "platform/sql/DatabaseQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace Testing {

namespace {

// Spins the main thread until `done` holds; false once `deadline` has passed.
bool spinUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline) {
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Whether a task posted now to the queue, and from there to the main thread, came back.
bool roundTrip(Platform::Sql::DatabaseQueue& queue, const QDeadlineTimer& deadline) {
    const auto back = std::make_shared<std::atomic<bool>>(false);
    queue.queue().async([back] { Platform::runOnMain([back] { *back = true; }); });
    return spinUntil([&] { return back->load(); }, deadline);
}

} // namespace

bool observationsSettle(Platform::Sql::DatabaseQueue& queue, int timeoutMs) {
    const Platform::Sql::DatabaseQueueCore& core = *queue.core();
    const QDeadlineTimer deadline(timeoutMs);
    // The second quiet round trip runs what the main thread posted during the first (a
    // view's zero timer after a delivery).
    int quietRounds = 0;
    while (quietRounds < 2) {
        if (!spinUntil([&] { return core.fetchesUnderWay.load() == 0; }, deadline)) {
            return false;
        }
        const std::uint64_t posted = core.fetchesPosted.load();
        if (!roundTrip(queue, deadline)) {
            return false;
        }
        const bool quiet = core.fetchesUnderWay.load() == 0 && core.fetchesPosted.load() == posted;
        quietRounds = quiet ? quietRounds + 1 : 0;
    }
    return true;
}

} // namespace Testing
