#pragma once

#include "platform/concurrency/ThreadSafety.h"

namespace Platform {

// A thread's role (the main thread, a live loop) as a capability the thread-safety
// analysis follows: a function that REQUIRES a role is called only where the analysis
// knows the caller plays it, and a field GUARDED_BY a role is touched only there. An
// entry point tells the analysis by asserting the role at its start (a slot, a lambda
// posted to main); a thread that takes a role holds it through a ThreadRoleScope.
// Holds nothing at run time: the assertions check the thread in debug builds only.
class CAPABILITY("role") ThreadRole {
public:
    // `isCurrent` tells whether the calling thread plays the role; without it the role
    // belongs to the threads inside a ThreadRoleScope of it.
    explicit constexpr ThreadRole(const char* name, bool (*isCurrent)() = nullptr)
        : m_name(name)
        , m_isCurrent(isCurrent) {}
    ThreadRole(const ThreadRole&) = delete;
    ThreadRole& operator=(const ThreadRole&) = delete;

    const char* name() const { return m_name; }
    // Whether the calling thread plays the role.
    bool isCurrent() const;
    // Tells the analysis the caller plays the role; debug builds stop when it does not.
    void assertCurrent() const ASSERT_CAPABILITY(this);

private:
    const char* m_name;
    bool (*m_isCurrent)();
};

// The calling thread plays `role` from construction to destruction (a thread's body).
class SCOPED_CAPABILITY ThreadRoleScope {
public:
    explicit ThreadRoleScope(const ThreadRole& role) ACQUIRE(role);
    ~ThreadRoleScope() RELEASE();
    ThreadRoleScope(const ThreadRoleScope&) = delete;
    ThreadRoleScope& operator=(const ThreadRoleScope&) = delete;

private:
    const ThreadRole* m_previous;
};

// Qt's GUI thread: widgets, models, every delivery and every worker signal. Without an
// application object any thread passes for it (there is no main thread to tell).
extern const ThreadRole mainThread;

// Tells the analysis the caller runs on the main thread; debug builds stop when it does
// not. The first line of an entry point that runs there and calls main-only code.
inline void assertMainThread() ASSERT_CAPABILITY(mainThread) {
    mainThread.assertCurrent();
}

} // namespace Platform
