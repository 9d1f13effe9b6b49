#include "app/shell/DisplayCatchUp.h"

#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Tessery {

namespace {

xcb_connection_t* displayConnection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Asks for the reply every millisecond: Qt's event thread reads the connection, and the
// reply waits in it until asked for. Gone before it came, it lets the connection drop it.
class CaughtUpPoll : public QTimer {
public:
    CaughtUpPoll(QObject* context, xcb_connection_t* connection, std::function<void()> then)
        : QTimer(context)
        , m_connection(connection)
        // The cheapest request with a reply: the server answers it after every one before.
        , m_sequence(xcb_get_input_focus(connection).sequence)
        , m_limit(std::chrono::steady_clock::now() + std::chrono::seconds(1))
        , m_then(std::move(then)) {
        xcb_flush(connection);
        setTimerType(Qt::PreciseTimer);
        setInterval(std::chrono::milliseconds(1));
        connect(this, &QTimer::timeout, this, &CaughtUpPoll::check);
        start();
    }
    ~CaughtUpPoll() override {
        if (!m_answered) {
            xcb_discard_reply(m_connection, m_sequence);
        }
    }
    CaughtUpPoll(const CaughtUpPoll&) = delete;
    CaughtUpPoll& operator=(const CaughtUpPoll&) = delete;

private:
    void check() {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        m_answered = xcb_poll_for_reply(m_connection, m_sequence, &reply, &error) != 0;
        std::free(reply);
        std::free(error);
        if (!m_answered && std::chrono::steady_clock::now() < m_limit) {
            return;
        }
        stop();
        deleteLater();
        m_then();
    }

    xcb_connection_t* const m_connection;
    const unsigned int m_sequence;
    const std::chrono::steady_clock::time_point m_limit;
    const std::function<void()> m_then;
    bool m_answered = false;
};

} // namespace

void afterDisplayCaughtUp(QObject* context, std::function<void()> then) {
    xcb_connection_t* connection = displayConnection();
    if (connection == nullptr) {
        QTimer::singleShot(0, context, std::move(then));
        return;
    }
    new CaughtUpPoll(context, connection, std::move(then));
}

} // namespace Tessery
