#pragma once

#include "Pinger.h"
#include "platform/concurrency/MutexLocker.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace BenchSupport {

// Pings another Tessery's main thread through its single-instance socket, as a second
// start does before it hands its files over: each ping greets and waits for the greeting
// back, which the listener's main thread sends from its event loop, then leaves without
// handing anything over. A ping is sent every `interval` from the moment the socket
// listens, so an answer that comes late is a stretch in which the main thread did not
// turn its loop. The listener accepts a connection in one turn and reads it in a later
// one: each ping connects an interval before it greets, so that the listener has had its
// turns to accept it, and its wait is mostly the one turn a click would wait for. A ping
// cut short by stop() counts until then.
class GreetingPings : public Pinger<GreetingPings> {
public:
    GreetingPings(const QString& socketPath, QByteArray greeting,
                  std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : m_path(socketPath.toLocal8Bit())
        , m_greeting(std::move(greeting))
        , m_interval(interval) {
        start();
    }
    ~GreetingPings() { stop(); }
    // When the listener was first found listening.
    std::optional<Clock::time_point> listening() const EXCLUDES(m_mutex) {
        const Platform::MutexLocker lock(m_mutex);
        return m_listening;
    }
    std::optional<Clock::time_point> firstAnswer() const EXCLUDES(m_mutex) {
        const Platform::MutexLocker lock(m_mutex);
        return m_pings.empty() ? std::nullopt : std::optional(m_pings.front().answered);
    }

private:
    int connected() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof(address.sun_path) - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            return fd;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }

    // Waits for the greeting back; false when the peer went away or stop() was called.
    bool answered(int fd) const {
        qsizetype received = 0;
        char buffer[256];
        while (received < m_greeting.size()) {
            pollfd wanted{fd, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, 50);
            if (stopping()) {
                return false;
            }
            if (ready <= 0) {
                continue;
            }
            const ssize_t read = ::read(fd, buffer, sizeof(buffer));
            if (read <= 0) {
                return false;
            }
            received += read;
        }
        return true;
    }

    friend class Pinger<GreetingPings>;
    void run() EXCLUDES(m_mutex) {
        int fd = -1;
        auto next = Clock::now();
        while (!stopping()) {
            if (fd < 0) {
                fd = connected();
                if (fd < 0) {
                    // Not listening yet.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                next = Clock::now() + m_interval;
                const Platform::MutexLocker lock(m_mutex);
                if (!m_listening) {
                    m_listening = Clock::now();
                }
            }
            std::this_thread::sleep_until(next);
            const Ping ping{Clock::now(), {}};
            const bool greeted =
                ::write(fd, m_greeting.constData(), std::size_t(m_greeting.size())) == m_greeting.size() &&
                answered(fd);
            ::close(fd);
            fd = -1;
            if (greeted || stopping()) {
                const Platform::MutexLocker lock(m_mutex);
                m_pings.push_back({ping.sent, Clock::now()});
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    const QByteArray m_path;
    const QByteArray m_greeting;
    const std::chrono::milliseconds m_interval;
    std::optional<Clock::time_point> m_listening GUARDED_BY(m_mutex);
};

} // namespace BenchSupport
