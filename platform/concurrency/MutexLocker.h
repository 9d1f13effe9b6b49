#pragma once

#include "platform/concurrency/Mutex.h"

namespace Platform {

// Holds a Mutex (or RecursiveMutex) from construction to destruction, as std::lock_guard
// does, but seen by the thread-safety analysis. unlock() and relock() open a stretch
// without the lock inside the scope.
template <class LockableMutex>
class SCOPED_CAPABILITY MutexLocker {
public:
    explicit MutexLocker(LockableMutex& mutex) ACQUIRE(mutex)
        : m_mutex(mutex) {
        m_mutex.lock();
    }
    ~MutexLocker() RELEASE() {
        if (m_locked) {
            m_mutex.unlock();
        }
    }

    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

    void unlock() RELEASE() {
        m_mutex.unlock();
        m_locked = false;
    }
    void relock() ACQUIRE() {
        m_mutex.lock();
        m_locked = true;
    }

private:
    LockableMutex& m_mutex;
    bool m_locked = true;
};

} // namespace Platform
