#pragma once

#include "platform/concurrency/ThreadSafety.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

namespace Platform {

class ConditionVariable;

// std::mutex as a capability the thread-safety analysis follows. Lock it through
// MutexLocker; wait on it with ConditionVariable.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() {
        m_mutex.lock();
        m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void unlock() RELEASE() {
        m_holder.store({}, std::memory_order_relaxed);
        m_mutex.unlock();
    }
    bool try_lock() TRY_ACQUIRE(true) {
        if (!m_mutex.try_lock()) {
            return false;
        }
        m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    // Tells the analysis that the caller holds the mutex, where it cannot see the lock
    // (a callback run under it); debug builds stop when the caller does not.
    void assertHeld() const ASSERT_CAPABILITY(this) {
        assert(isHeldByCaller() && "a function that needs the mutex runs without it");
    }
    // Whether the calling thread holds the mutex. Only the holder writes its own id,
    // so a relaxed read is enough to tell whether it is the caller.
    bool isHeldByCaller() const {
        return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    friend class ConditionVariable;
    std::mutex m_mutex;
    // Written by the thread that takes and gives up the mutex, read by any thread asking
    // whether it holds it.
    std::atomic<std::thread::id> m_holder;
};

// std::recursive_mutex as a capability: for a lock whose holder may call back into
// code that takes it again (an observer that logs while the log calls it). The analysis
// sees one function at a time, so it does not follow such a call.
class CAPABILITY("mutex") RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace Platform
