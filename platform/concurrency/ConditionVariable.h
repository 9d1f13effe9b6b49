#pragma once

#include "platform/concurrency/Mutex.h"

#include <chrono>
#include <condition_variable>

namespace Platform {

// std::condition_variable over a Mutex. A wait takes the mutex its caller holds (the
// analysis checks that it does) and may return without a notification, so the caller
// waits in a loop over its condition, which reads the guarded fields under the lock:
//
//     MutexLocker lock(m_mutex);
//     while (m_tasks.empty()) {
//         m_wake.wait(m_mutex);
//     }
class ConditionVariable {
public:
    void notifyOne() noexcept { m_condition.notify_one(); }
    void notifyAll() noexcept { m_condition.notify_all(); }

    // Releases `mutex` while it waits and holds it again on return.
    void wait(Mutex& mutex) REQUIRES(mutex) {
        std::unique_lock lock(mutex.m_mutex, std::adopt_lock);
        mutex.m_holder.store({}, std::memory_order_relaxed);
        m_condition.wait(lock);
        mutex.m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        lock.release();
    }

    // As wait(); false once `deadline` has passed.
    template <class Clock, class Duration>
    bool waitUntil(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline) REQUIRES(mutex) {
        std::unique_lock lock(mutex.m_mutex, std::adopt_lock);
        mutex.m_holder.store({}, std::memory_order_relaxed);
        const std::cv_status status = m_condition.wait_until(lock, deadline);
        mutex.m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        lock.release();
        return status == std::cv_status::no_timeout;
    }

private:
    std::condition_variable m_condition;
};

} // namespace Platform
