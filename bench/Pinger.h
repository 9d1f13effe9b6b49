#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace BenchSupport {

// What a pinger of another program's main thread keeps: the pings answered so far, and
// its own thread, which runs `Derived::run()` until stop(). A pinger starts the thread
// last in its constructor and stops it first in its destructor, while what `run` uses
// still lives.
template <typename Derived>
class Pinger {
public:
    using Clock = std::chrono::steady_clock;

    struct Ping {
        Clock::time_point sent;
        Clock::time_point answered;
        double milliseconds() const {
            return std::chrono::duration<double, std::milli>(answered - sent).count();
        }
    };

    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    void stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Every ping answered so far.
    std::vector<Ping> pings() const EXCLUDES(m_mutex) {
        const Platform::MutexLocker lock(m_mutex);
        return m_pings;
    }

protected:
    Pinger() = default;
    ~Pinger() = default;

    void start() {
        m_thread = std::thread([this] { static_cast<Derived*>(this)->run(); });
    }
    bool stopping() const { return m_stop; }

    mutable Platform::Mutex m_mutex;
    std::vector<Ping> m_pings GUARDED_BY(m_mutex);

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace BenchSupport
