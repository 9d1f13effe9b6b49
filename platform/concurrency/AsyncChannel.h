#pragma once

#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/MutexLocker.h"

#include <chrono>
#include <deque>
#include <optional>

namespace Platform {

// An unbounded multi-producer channel. The consumer blocks on next() and gets every
// element in order; after close() it drains what is left and then gets nullopt.
// cancel() ends the consumer at once, dropping what is queued.
template <typename T>
class AsyncChannel {
public:
    // Returns false (and drops the element) once the channel is closed or cancelled.
    bool send(T element) {
        {
            MutexLocker lock(m_mutex);
            if (m_closed || m_cancelled) {
                return false;
            }
            m_elements.push_back(std::move(element));
        }
        m_wake.notifyOne();
        return true;
    }

    void close() {
        {
            MutexLocker lock(m_mutex);
            m_closed = true;
        }
        m_wake.notifyAll();
    }

    void cancel() {
        {
            MutexLocker lock(m_mutex);
            m_cancelled = true;
            m_elements.clear();
        }
        m_wake.notifyAll();
    }

    // The next element, or nullopt when the channel has ended.
    std::optional<T> next() {
        MutexLocker lock(m_mutex);
        while (!m_cancelled && !m_closed && m_elements.empty()) {
            m_wake.wait(m_mutex);
        }
        return takeLocked();
    }

    // Like next(), but gives up after `timeout`; nullopt then too (see isFinished()).
    template <typename Rep, typename Period>
    std::optional<T> next(std::chrono::duration<Rep, Period> timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        MutexLocker lock(m_mutex);
        while (!m_cancelled && !m_closed && m_elements.empty()) {
            if (!m_wake.waitUntil(m_mutex, deadline)) {
                break;
            }
        }
        return takeLocked();
    }

    // Whether next() will never give another element.
    bool isFinished() const {
        MutexLocker lock(m_mutex);
        return m_cancelled || (m_closed && m_elements.empty());
    }

    bool isCancelled() const {
        MutexLocker lock(m_mutex);
        return m_cancelled;
    }

private:
    std::optional<T> takeLocked() REQUIRES(m_mutex) {
        if (m_cancelled || m_elements.empty()) {
            return std::nullopt;
        }
        T element = std::move(m_elements.front());
        m_elements.pop_front();
        return element;
    }

    mutable Mutex m_mutex;
    ConditionVariable m_wake;
    std::deque<T> m_elements GUARDED_BY(m_mutex);
    bool m_closed GUARDED_BY(m_mutex) = false;
    bool m_cancelled GUARDED_BY(m_mutex) = false;
};

} // namespace Platform
