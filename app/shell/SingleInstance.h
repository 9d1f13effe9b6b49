#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;

namespace Tessery {

// One Tessery per user: the first process listens on a local socket in the user's
// runtime folder; a later one (the desktop entry's `tessery FILE…`) hands its files
// over and exits. The socket is used only in a folder that is the user's alone (a
// real folder, owned by the user, mode 0700), so no one else can reach it or put a
// socket of their own in its place: the runtime folder, or a private folder in the
// system's temporary folder when there is none. Before any file is handed over, both
// sides greet each other with the same fixed line, so a program of the user's that
// listens on the name is never taken for Tessery. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket in $XDG_RUNTIME_DIR, or, when the variable is unset or the folder is
    // not the user's alone, in "tessery-<uid>" of the system's temporary folder; none
    // (and a log line saying why) when neither can be used.
    static std::optional<QString> socketPath();

    enum class HandOff {
        // The running Tessery confirmed the files.
        handed,
        // Nothing listens at the socket.
        nobodyListens,
        // Something listens but did not greet as Tessery, or did not confirm in time:
        // nothing (or nothing confirmed) was handed over.
        refused,
    };

    // Greets the process listening at `socket` and, once it has greeted back as
    // Tessery, sends absolute paths of `files`. Every step together takes at most
    // `timeoutMs`: a listener that says nothing costs no more.
    static HandOff handOff(const QString& socket, const QStringList& files, int timeoutMs = 700);

    // The line both sides greet with first.
    static QByteArray greeting();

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
