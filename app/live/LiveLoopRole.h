#pragma once

#include "platform/concurrency/ThreadRole.h"

namespace Tessery {

class LiveBatchWriter;
class LiveEventLoop;
struct LiveLoopTesting;

// The thread of a watcher's event loop (see LiveEventLoop), held for the loop's whole
// run: the retry's schedule, the catch-up's run, the folder's presence and the batches
// are the loop's alone. A capability of its own type, which no ThreadRoleScope takes:
// only a LiveLoopScope plays it.
class CAPABILITY("role") LiveLoopRole {
public:
    explicit constexpr LiveLoopRole(const char* name)
        : m_role(name) {}
    LiveLoopRole(const LiveLoopRole&) = delete;
    LiveLoopRole& operator=(const LiveLoopRole&) = delete;

    // Whether the calling thread plays the role.
    bool isCurrent() const { return m_role.isCurrent(); }
    // Tells the analysis the caller plays the role; debug builds stop when it does not.
    void assertCurrent() const ASSERT_CAPABILITY(this) { m_role.assertCurrent(); }

private:
    friend class LiveLoopScope;

    Platform::ThreadRole m_role;
};

inline const LiveLoopRole liveLoop{"live loop"};

// The calling thread plays liveLoop from construction to destruction. Only the loop (its
// thread's run, a direct call it writes once it has ended) and the batch writer (the
// document's queue while the loop waits for its batch) hold the key, and the tests through
// LiveLoopTesting (app/live/tests): elsewhere a scope does not compile, so the loop's own
// work cannot be reached from another thread by claiming its role.
class SCOPED_CAPABILITY LiveLoopScope {
public:
    class Key {
        Key() = default;
        friend class LiveEventLoop;
        friend class LiveBatchWriter;
        friend struct LiveLoopTesting;
    };

    explicit LiveLoopScope(Key) ACQUIRE(liveLoop)
        : m_scope(liveLoop.m_role) {}
    ~LiveLoopScope() RELEASE() {}
    LiveLoopScope(const LiveLoopScope&) = delete;
    LiveLoopScope& operator=(const LiveLoopScope&) = delete;

private:
    Platform::ThreadRoleScope m_scope;
};

} // namespace Tessery
