// Compiled by the house.thread_safety test (cmake/CheckThreadSafety.cmake), which
// expects the analysis to refuse each access below. Not part of any target.
#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/MutexLocker.h"

namespace {

class Counter {
public:
    void incrementUnlocked() { ++m_count; }

    void incrementAfterUnlock() {
        Platform::MutexLocker lock(m_mutex);
        lock.unlock();
        ++m_count;
    }

    void waitUnlocked() { m_changed.wait(m_mutex); }

    void resetUnlocked() { resetLocked(); }

private:
    void resetLocked() REQUIRES(m_mutex) { m_count = 0; }

    Platform::Mutex m_mutex;
    Platform::ConditionVariable m_changed;
    int m_count GUARDED_BY(m_mutex) = 0;
};

} // namespace
