/*
 * Guards each callback with the mutex. Getters return copies, so deliveries call them without
 * holding the lock.
 */
#include "foundation/file_stream/StreamContext.h"

#include "platform/concurrency/MutexLocker.h"

namespace Driftwatch {

using Platform::MutexLocker;

StreamContext::GroupCallback StreamContext::groupCallback() const {
    MutexLocker lock(m_mutex);
    return m_groupCallback;
}

void StreamContext::setGroupCallback(GroupCallback callback) {
    // Declared before the lock, so it is destroyed after the lock is released. The old callback's
    // destructor then runs outside the mutex.
    GroupCallback previous;
    MutexLocker lock(m_mutex);
    // The replaced callback (and what it holds) goes after the lock is released.
    previous = std::exchange(m_groupCallback, std::move(callback));
}

StreamContext::EventCallback StreamContext::eventCallback() const {
    MutexLocker lock(m_mutex);
    return m_eventCallback;
}

void StreamContext::setEventCallback(EventCallback callback) {
    // Same order as setGroupCallback, for the same reason.
    EventCallback previous;
    MutexLocker lock(m_mutex);
    previous = std::exchange(m_eventCallback, std::move(callback));
}

} // namespace Driftwatch
