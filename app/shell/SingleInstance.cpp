/*
 * Keeps one process per user over a local socket. socketPath picks a folder that only the user can
 * use, listen makes the first process the server, and handOff lets a later process pass its files
 * over. Each side writes the same greeting line and checks that the peer runs as the same user.
 * The client then sends a length-prefixed QDataStream list of absolute paths and waits for a
 * one-byte acknowledgement. The server keeps per-connection state across readyRead calls and emits
 * filesReceived only after it has acknowledged a whole, readable list.
 */
#include "app/shell/SingleInstance.h"

#include "foundation/extensions/PrivateFolder.h"
#include "platform/log/Logger.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SingleInstance"));
    return instance;
}

// The one byte the listener writes back after it has read a whole list.
constexpr char acknowledgement = '1';
// Sent first by each side; a new protocol gets a new line, so that versions that
// cannot understand each other each run on their own.
const QByteArray greetingLine = QByteArrayLiteral("photo.vantmere.Tessery hand-over 1\n");
// How long a connection may take to greet and send its files.
constexpr int connectionTimeoutMs = 5000;
// Nobody hands over more than this many paths' worth.
constexpr qint64 largestMessage = 16 * 1024 * 1024;

// Frames the list as a 4-byte length in QDataStream's default big-endian order, followed by the
// body in the Qt 6.4 format that accept reads. For example, a 40-byte body goes out as 44 bytes.
QByteArray encode(const QStringList& files) {
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << files;
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << quint32(message.size());
    return framed + message;
}

// Whether the process at the other end of `socket` runs as this user.
bool isOwnUser(const QLocalSocket& socket) {
    // A failed SO_PEERCRED call counts as another user.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) ==
               0 &&
           credentials.uid == ::geteuid();
}

// Reads `expected.size()` bytes by `deadline`; fewer when the peer is silent or gone,
// or as soon as what came cannot be the start of `expected`.
QByteArray readExpected(QLocalSocket& connection, const QByteArray& expected,
                        const QDeadlineTimer& deadline) {
    const qint64 size = expected.size();
    while (connection.bytesAvailable() < size) {
        // Stops waiting once the bytes already there cannot begin `expected`, e.g. "0" when "1" is
        // awaited. An empty peek is a prefix of anything, so silence keeps waiting.
        if (!expected.startsWith(connection.peek(size))) {
            break;
        }
        // Every wait draws on the caller's one deadline.
        if (deadline.hasExpired() || !connection.waitForReadyRead(int(deadline.remainingTime()))) {
            break;
        }
    }
    return connection.read(size);
}

} // namespace

QByteArray SingleInstance::greeting() {
    return greetingLine;
}

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::socketPath() {
    const QString name = QStringLiteral("/photo.vantmere.Tessery.socket");
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    // lstat does not follow links, so a symbolic link in place of the folder fails the directory
    // test. The owner must be this user and the mode exactly 0700.
    struct stat info {};
    if (!folder.isEmpty() && ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700) {
        return QFile::decodeName(folder) + name;
    }
    if (folder.isEmpty()) {
        logger().notice("No runtime folder is set: the socket goes in a private temporary folder");
    } else {
        logger().error(
            "The runtime folder %s is not the user's alone (owner, mode 0700): the socket goes in a "
            "private temporary folder",
            QFile::decodeName(folder));
    }
    // The name carries the effective uid, so users who share a temporary folder each get their
    // own.
    const QString fallback = QDir::tempPath() + QStringLiteral("/tessery-") + QString::number(::geteuid());
    if (const QString problem = TessExtensions::privateFolderProblem(fallback, true); !problem.isEmpty()) {
        logger().error("No private folder for the socket (%s: %s): every start opens its own windows",
                       fallback, problem);
        return std::nullopt;
    }
    return fallback + name;
}

SingleInstance::HandOff SingleInstance::handOff(const QString& socket, const QStringList& files,
                                                int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(int(deadline.remainingTime()))) {
        return HandOff::nobodyListens;
    }
    // Checked before anything is written, so nothing goes to another user's process.
    if (!isOwnUser(connection)) {
        logger().error("The process listening at %s runs as another user: nothing is handed over", socket);
        return HandOff::refused;
    }
    connection.write(greetingLine);
    // Nothing about the files leaves before the listener has greeted as Tessery.
    if (readExpected(connection, greetingLine, deadline) != greetingLine) {
        logger().error(
            "The process listening at %s did not greet as Tessery: this start opens its own windows", socket);
        return HandOff::refused;
    }
    // Made absolute against this process's working folder, since the listener's working folder may
    // differ.
    QStringList absolute;
    for (const QString& file : files) {
        absolute << QFileInfo(file).absoluteFilePath();
    }
    connection.write(encode(absolute));
    if (readExpected(connection, QByteArray(1, acknowledgement), deadline) !=
        QByteArray(1, acknowledgement)) {
        logger().error(
            "The Tessery listening at %s did not confirm the files in time: this start opens its own "
            "windows",
            socket);
        return HandOff::refused;
    }
    return HandOff::handed;
}

bool SingleInstance::listen(const QString& socket) {
    m_server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to the owning user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socket)) {
        if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
            logger().error("Cannot listen at %s: %s", socket, m_server->errorString());
            m_server.reset();
            return false;
        }
        // A socket file without a listener was left by a process that was killed.
        QLocalSocket probe;
        probe.connectToServer(socket);
        // A listener answered within a second, so another process owns the socket and this one
        // does not listen.
        if (probe.waitForConnected(1000)) {
            m_server.reset();
            return false;
        }
        // Removes the leftover socket file and tries once more; a second failure is final.
        QLocalServer::removeServer(socket);
        if (!m_server->listen(socket)) {
            logger().error("Cannot listen at %s: %s", socket, m_server->errorString());
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!isOwnUser(*connection)) {
            connection->abort();
            continue;
        }
        // A peer that stops half-way does not hold its connection for ever.
        QTimer::singleShot(connectionTimeoutMs, connection, [connection] { connection->abort(); });
        // Shared with the lambda, so the greeting state survives between readyRead calls.
        auto greeted = std::make_shared<bool>(false);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection, greeted] {
            if (!*greeted) {
                // A partial greeting stays buffered until the next readyRead.
                if (connection->bytesAvailable() < greetingLine.size()) {
                    return;
                }
                if (connection->read(greetingLine.size()) != greetingLine) {
                    logger().error("Dropped a connection that did not greet as Tessery");
                    connection->abort();
                    return;
                }
                *greeted = true;
                // Greets back only after the peer's line matched; handOff waits for this reply
                // before it sends any file. Control falls through, so a frame that arrived with
                // the greeting is read in the same call.
                connection->write(greetingLine);
                connection->flush();
            }
            if (connection->bytesAvailable() < qint64(sizeof(quint32))) {
                return;
            }
            // Peeks at the length, so the header stays buffered until the whole message is there.
            QDataStream header(connection->peek(sizeof(quint32)));
            quint32 size = 0;
            header >> size;
            // A declared size above 16 MiB is dropped before its bytes are waited for.
            if (qint64(size) > largestMessage) {
                logger().error("Dropped a hand-over of %ld bytes", qint64(size));
                connection->abort();
                return;
            }
            // For example, a 40-byte body needs 44 bytes available before anything is consumed.
            if (connection->bytesAvailable() < qint64(sizeof(quint32)) + size) {
                return;
            }
            connection->read(sizeof(quint32));
            QDataStream stream(connection->read(size));
            stream.setVersion(QDataStream::Qt_6_4);
            QStringList files;
            stream >> files;
            // A body that does not decode gets no acknowledgement, so the sender reports refused.
            if (stream.status() != QDataStream::Ok) {
                connection->abort();
                return;
            }
            // The sender gets its confirmation before any slot connected to filesReceived runs.
            connection->write(&acknowledgement, 1);
            connection->flush();
            connection->disconnectFromServer();
            emit filesReceived(files);
        });
    }
}

} // namespace Tessery
