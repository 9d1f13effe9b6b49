#pragma once

#include "Pinger.h"
#include "platform/concurrency/MutexLocker.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace BenchSupport {

// Pings the windows an application shows on `display` as a window manager does to find
// one that hangs (_NET_WM_PING): the application answers from its main thread, in the
// event-loop turn that reads the ping, as it would take a click the user made then. A
// ping is sent `interval` after the last was answered, to the window mapped last, from
// the moment the application maps its first window; an answer that comes late is a
// stretch in which the main thread did not turn its loop. A ping whose window goes (a
// sheet that closes) is sent again to the window mapped last, and timed from the first.
class WindowManagerPings : public Pinger<WindowManagerPings> {
public:
    explicit WindowManagerPings(const QString& display,
                                std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : m_display(display.toLocal8Bit())
        , m_interval(interval) {
        start();
    }
    ~WindowManagerPings() { stop(); }

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    friend class Pinger<WindowManagerPings>;
    void run() EXCLUDES(m_mutex) {
        xcb_connection_t* connection = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            ping(connection);
        }
        xcb_disconnect(connection);
    }

    void ping(xcb_connection_t* connection) EXCLUDES(m_mutex) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
        const xcb_atom_t pingAtom = atom(connection, "_NET_WM_PING");
        // Its windows' maps show on the root window, where it also answers (to those who
        // follow the root's structure).
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        std::vector<xcb_window_t> mapped;
        std::optional<Ping> waiting;
        xcb_window_t pinged = XCB_WINDOW_NONE;
        std::uint32_t sequence = 0;
        bool resend = false;
        const auto send = [&](xcb_window_t window) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = pingAtom;
            message.data.data32[1] = ++sequence;
            message.data.data32[2] = window;
            pinged = window;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
        };
        auto next = Clock::now();
        while (!stopping() && xcb_connection_has_error(connection) == 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const auto type = std::uint8_t(event->response_type & 0x7f);
                if (type == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                    if (map->override_redirect == 0) {
                        mapped.push_back(map->window);
                    }
                } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                    const xcb_window_t gone =
                        type == XCB_UNMAP_NOTIFY
                            ? reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window
                            : reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
                    // A ping to a window that went is answered by nobody: the next goes at
                    // once to the window mapped last, from the moment this one was sent.
                    if (waiting && pinged == gone) {
                        resend = true;
                    }
                    std::erase(mapped, gone);
                } else if (type == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                    if (waiting && message->type == protocols && message->data.data32[0] == pingAtom &&
                        message->data.data32[1] == sequence) {
                        const Platform::MutexLocker lock(m_mutex);
                        m_pings.push_back({waiting->sent, Clock::now()});
                        waiting.reset();
                        next = Clock::now() + m_interval;
                    }
                }
                std::free(event);
            }
            if (resend && !mapped.empty()) {
                resend = false;
                if (waiting) {
                    send(mapped.back());
                }
            }
            if (!waiting && !mapped.empty() && Clock::now() >= next) {
                waiting = Ping{Clock::now(), {}};
                send(mapped.back());
            }
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&readable, 1, 1);
        }
    }

    const QByteArray m_display;
    const std::chrono::milliseconds m_interval;
};

} // namespace BenchSupport
