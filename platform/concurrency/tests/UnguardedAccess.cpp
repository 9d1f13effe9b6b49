// Compiled by the house.thread_safety test (cmake/CheckAnalysisRefusals.cmake), which
// expects the analysis to refuse each access below but the accepted ones. Not part of
// any target.
#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/ThreadRole.h"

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

// Main-only code reached from a function that never asserted the main thread.
class Window {
public:
    void refreshUnasserted() { repaint(); }

    void countUnasserted() { ++m_paints; }

    // Accepted: the assertion tells the analysis.
    void refreshAsserted() {
        Platform::assertMainThread();
        repaint();
    }

private:
    void repaint() REQUIRES(Platform::mainThread) { ++m_paints; }

    int m_paints GUARDED_BY(Platform::mainThread) = 0;
};

// A thread's own role: its fields touched outside the scope that gives the role.
class Builder {
public:
    void buildOutsideTheScope() { ++m_built; }

    // Accepted: the scope gives the role.
    void buildInTheScope() {
        const Platform::ThreadRoleScope role(m_builderThread);
        ++m_built;
    }

private:
    const Platform::ThreadRole m_builderThread{"builder"};
    int m_built GUARDED_BY(m_builderThread) = 0;
};

// What blocks is never called where main is known to run.
void download() EXCLUDES(Platform::mainThread) {}

void downloadOnMain() {
    Platform::assertMainThread();
    download();
}

// Accepted: nothing says this runs on main.
void downloadElsewhere() {
    download();
}

} // namespace
