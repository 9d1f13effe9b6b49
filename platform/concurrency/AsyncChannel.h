#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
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
            std::lock_guard lock(m_mutex);
            if (m_closed || m_cancelled) {
                return false;
            }
            m_elements.push_back(std::move(element));
        }
        m_wake.notify_one();
        return true;
    }

    void close() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_all();
    }

    void cancel() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
            m_elements.clear();
        }
        m_wake.notify_all();
    }

    // The next element, or nullopt when the channel has ended.
    std::optional<T> next() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_cancelled || m_closed || !m_elements.empty(); });
        return takeLocked();
    }

    // Like next(), but gives up after `timeout`; nullopt then too (see isFinished()).
    template <typename Rep, typename Period>
    std::optional<T> next(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, timeout, [this] { return m_cancelled || m_closed || !m_elements.empty(); });
        return takeLocked();
    }

    // Whether next() will never give another element.
    bool isFinished() const {
        std::lock_guard lock(m_mutex);
        return m_cancelled || (m_closed && m_elements.empty());
    }

    bool isCancelled() const {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    std::optional<T> takeLocked() {
        if (m_cancelled || m_elements.empty()) {
            return std::nullopt;
        }
        T element = std::move(m_elements.front());
        m_elements.pop_front();
        return element;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<T> m_elements;
    bool m_closed = false;
    bool m_cancelled = false;
};

} // namespace Platform
