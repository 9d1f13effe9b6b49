#include "platform/concurrency/TerminationSignal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

// Written by the handler, read by the main thread.
std::array<int, 2> pipeEnds{-1, -1};

void onTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnTerminate(std::function<void()> told) {
    if (pipeEnds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds.data()) != 0) {
            return;
        }
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    // On the application object, so that it goes with it.
    static QPointer<QSocketNotifier> notifier;
    if (!notifier) {
        notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, QCoreApplication::instance());
    }
    QObject::disconnect(notifier.data(), nullptr, nullptr, nullptr);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [told = std::move(told)] {
        char byte = 0;
        while (::read(pipeEnds[1], &byte, 1) > 0) {
        }
        if (told) {
            told();
        }
        // Not quit(): a GUI application would close its windows first, and a window with
        // unsaved changes would ask, which nobody may be there to answer.
        QCoreApplication::exit(0);
    });
}

} // namespace Platform
