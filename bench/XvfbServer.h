#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace BenchSupport {

// A private Xvfb for a benchmark that starts the real application; its display is the
// one the server picked (empty when it did not start). Stopped when it goes.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1600, int height = 1000) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            return;
        }
        // Only the write end goes to the server, which writes its display number there.
        ::fcntl(pipe[1], F_SETFD, 0);
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QString::number(pipe[1]),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        ::close(pipe[1]);
        QByteArray number;
        pollfd readable{pipe[0], POLLIN, 0};
        char digit = 0;
        while (m_server.waitForStarted() && ::poll(&readable, 1, 30000) > 0 &&
               ::read(pipe[0], &digit, 1) == 1 && digit != '\n') {
            number += digit;
        }
        ::close(pipe[0]);
        if (!number.isEmpty()) {
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
        }
    }
    ~XvfbServer() {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace BenchSupport
