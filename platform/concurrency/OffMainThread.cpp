#include "platform/concurrency/OffMainThread.h"

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/concurrency/WorkProgress.h"

#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace Platform {

namespace {

// How many OffMainInput live, and the loops of runOffMainThread running, innermost last.
int inputTakers GUARDED_BY(mainThread) = 0;
std::vector<QEventLoop*> runningLoops GUARDED_BY(mainThread);

// Has every running loop start again, taking or holding back input as it now should.
void restartRunningLoops() REQUIRES(mainThread) {
    for (QEventLoop* loop : runningLoops) {
        loop->quit();
    }
}

} // namespace

void runOffMainThread(const std::function<void()>& work) {
    if (!isMainThread()) {
        work();
        return;
    }
    assertMainThread();
    QEventLoop loop;
    std::exception_ptr failure;
    // Set by the work's thread before it asks the loop to quit; read by main after.
    std::atomic<bool> ended = false;
    std::thread worker([&, stop = currentStopToken(), progress = currentWorkProgress()] {
        try {
            const StopTokenScope scope(stop);
            const WorkProgressScope reported(progress);
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
        // Queued, so it is seen also when the work ends before the loop has started. By
        // name: the call is then made inside Qt, whose queue lock orders it with main,
        // rather than half in this thread where ThreadSanitizer cannot see that lock.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    runningLoops.push_back(&loop);
    // What the loop runs meanwhile is no part of the caller's work, and is not stopped with it.
    const StopTokenScope unstoppable{std::stop_token()};
    const WorkProgressScope unreported(nullptr);
    while (!ended) {
        loop.exec(inputTakers > 0 ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    std::erase(runningLoops, &loop);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

OffMainInput::OffMainInput() {
    assertMainThread();
    ++inputTakers;
    restartRunningLoops();
}

OffMainInput::~OffMainInput() {
    assertMainThread();
    --inputTakers;
    restartRunningLoops();
}

} // namespace Platform
