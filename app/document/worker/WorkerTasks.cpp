/*
 * Counts the thread-pool tasks a worker started so it can wait for all of them, runs each under
 * the worker's one stop token, and gives each a future that is ready once the main-thread work it
 * posted has run.
 */
#include "app/document/worker/WorkerTasks.h"

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/ThreadPool.h"

#include <memory>

namespace Tessery {

std::shared_future<void> WorkerTasks::start(std::function<void()> body) {
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> finished = done->get_future().share();
    {
        const Platform::MutexLocker lock(m_mutex);
        // Counted before the task is posted, so a waitForAll called right after start already
        // waits for it.
        ++m_running;
    }
    Platform::startInThreadPool([this, body = std::move(body), done] {
        {
            const Platform::StopTokenScope scope(m_stop.get_token());
            body();
            // Queued behind whatever the body posted to the main thread.
            Platform::runOnMain([done] { done->set_value(); });
        }
        // Counted down only after the task's stop-token scope has ended, so a waiter never wakes
        // while a body still runs.
        const Platform::MutexLocker lock(m_mutex);
        --m_running;
        m_ended.notifyAll();
    });
    return finished;
}

void WorkerTasks::requestStop() {
    // A stop_source stays stopped, so tasks started after this call also see the stop.
    m_stop.request_stop();
}

void WorkerTasks::waitForAll() {
    const Platform::MutexLocker lock(m_mutex);
    while (m_running > 0) {
        m_ended.wait(m_mutex);
    }
}

} // namespace Tessery
