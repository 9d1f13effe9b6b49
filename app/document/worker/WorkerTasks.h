#pragma once

#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/Mutex.h"

#include <functional>
#include <future>
#include <stop_token>

namespace Tessery {

// The tasks a worker started that have not ended: the worker waits for them before it
// goes, so no task outlives the queue and the fields it uses. Each task runs with the
// worker's stop token, which the worker stops when its document's window closes or it
// goes itself. Any thread.
class WorkerTasks {
public:
    // Runs `body` in the thread pool; the future is ready after `body` and the main-thread
    // work it posted.
    std::shared_future<void> start(std::function<void()> body) EXCLUDES(m_mutex);
    void requestStop();
    void waitForAll() EXCLUDES(m_mutex);

private:
    Platform::Mutex m_mutex;
    Platform::ConditionVariable m_ended;
    int m_running GUARDED_BY(m_mutex) = 0;
    std::stop_source m_stop;
};

} // namespace Tessery
