#pragma once

#include "platform/concurrency/ThreadSafety.h"

#include <mutex>

namespace Platform {

class ConditionVariable;

// std::mutex as a capability the thread-safety analysis follows. Lock it through
// MutexLocker; wait on it with ConditionVariable.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

private:
    friend class ConditionVariable;
    std::mutex m_mutex;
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
