#include "app/shell/SingleInstance.h"

#include "platform/log/Logger.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SingleInstance"));
    return instance;
}

constexpr char acknowledgement = '1';
// Nobody hands over more than this many paths' worth.
constexpr qint64 largestMessage = 16 * 1024 * 1024;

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

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::socketPath() {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        logger().notice("No runtime folder is set: every start opens its own windows");
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 0777) != 0700) {
        logger().error("The runtime folder %s is not the user's alone (owner, mode 0700): every start opens "
                       "its own windows",
                       QFile::decodeName(folder));
        return std::nullopt;
    }
    return QFile::decodeName(folder) + QStringLiteral("/photo.vantmere.Tessery.socket");
}

bool SingleInstance::handOff(const QString& socket, const QStringList& files, int timeoutMs) {
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(timeoutMs)) {
        return false;
    }
    QStringList absolute;
    for (const QString& file : files) {
        absolute << QFileInfo(file).absoluteFilePath();
    }
    connection.write(encode(absolute));
    if (!connection.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (connection.bytesAvailable() < 1) {
        if (!connection.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return connection.read(1).front() == acknowledgement;
}

bool SingleInstance::listen(const QString& socket) {
    m_server = std::make_unique<QLocalServer>();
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
        if (probe.waitForConnected(1000)) {
            m_server.reset();
            return false;
        }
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
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            if (connection->bytesAvailable() < qint64(sizeof(quint32))) {
                return;
            }
            QDataStream header(connection->peek(sizeof(quint32)));
            quint32 size = 0;
            header >> size;
            if (qint64(size) > largestMessage) {
                logger().error("Dropped a hand-over of %ld bytes", qint64(size));
                connection->abort();
                return;
            }
            if (connection->bytesAvailable() < qint64(sizeof(quint32)) + size) {
                return;
            }
            connection->read(sizeof(quint32));
            QDataStream stream(connection->read(size));
            stream.setVersion(QDataStream::Qt_6_4);
            QStringList files;
            stream >> files;
            if (stream.status() != QDataStream::Ok) {
                connection->abort();
                return;
            }
            connection->write(&acknowledgement, 1);
            connection->flush();
            connection->disconnectFromServer();
            emit filesReceived(files);
        });
    }
}

} // namespace Tessery
