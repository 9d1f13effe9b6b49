#pragma once

#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/StopToken.h"

#include <QString>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>

namespace Platform {

// A named FIFO queue served by one thread of its own. Tasks run one at a time in
// the order they were posted. Destruction runs the tasks still queued, then joins.
class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& name() const { return m_name; }

    // Posts a task and returns at once.
    void async(std::function<void()> task);

    // Runs `task` on the queue and returns its result (or rethrows its exception),
    // with the caller's current stop token. Called from the queue's own thread, the
    // task runs inline: waiting on itself would never end.
    template <typename F>
    auto sync(F&& task) -> std::invoke_result_t<F> {
        using Result = std::invoke_result_t<F>;
        if (isCurrent()) {
            return task();
        }
        // The call is the caller's work: it stops when the caller's work is stopped.
        std::packaged_task<Result()> packaged([&task, token = currentStopToken()]() -> Result {
            const StopTokenScope scope(token);
            return task();
        });
        auto future = packaged.get_future();
        post([&packaged] { packaged(); });
        return future.get();
    }

    // Whether the calling thread is this queue's thread.
    bool isCurrent() const;

    // The queue whose thread is calling, or nullptr.
    static SerialQueue* current();

private:
    void post(std::function<void()> task) EXCLUDES(m_mutex);
    void run() EXCLUDES(m_mutex);

    QString m_name;
    Mutex m_mutex;
    ConditionVariable m_wake;
    std::deque<std::function<void()>> m_tasks GUARDED_BY(m_mutex);
    bool m_stopping GUARDED_BY(m_mutex) = false;
    std::thread m_thread;
};

} // namespace Platform
