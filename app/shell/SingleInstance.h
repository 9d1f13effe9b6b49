#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;

namespace Tessery {

// One Tessery per user: the first process listens on a local socket in the user's
// runtime folder; a later one (the desktop entry's `tessery FILE…`) hands its files
// over and exits. The socket is used only in a runtime folder that is the user's
// alone (a real folder, owned by the user, mode 0700), so no one else can reach it
// or put a socket of their own in its place. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket in $XDG_RUNTIME_DIR; none (and a log line saying why) when the
    // variable is unset or the folder is not the user's alone.
    static std::optional<QString> socketPath();

    // Sends absolute paths of `files` to the process listening at `socket`; true once
    // it has confirmed them, false when none listens there.
    static bool handOff(const QString& socket, const QStringList& files, int timeoutMs = 5000);

    // Listens at `socket`, taking the place of a socket whose process has gone. False
    // when another process listens there after all (it started at the same moment).
    bool listen(const QString& socket);

signals:
    // The files another process handed over; empty when it was started without any.
    void filesReceived(const QStringList& files);

private:
    void accept();

    std::unique_ptr<QLocalServer> m_server;
};

} // namespace Tessery
