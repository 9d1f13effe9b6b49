#include "platform/documents/DocumentLock.h"

#include "platform/log/Logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

const Logger& logger() {
    static const Logger instance(QStringLiteral("Platform"), QStringLiteral("DocumentLock"));
    return instance;
}

// The path with every symbolic link resolved; for a file not made yet, its folder's.
QString realPath(const QString& path) {
    const QFileInfo file(path);
    if (const QString canonical = file.canonicalFilePath(); !canonical.isEmpty()) {
        return canonical;
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
}

// Whether `fd` locks the file now at `path`: a holder that let go removed the file, and
// a lock on a removed file keeps nobody out.
bool locksFileAt(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Makes `folder` and each missing folder above it for the user alone (0700): the
// folders above may be the application's own private ones, which another part of it
// makes and checks the same way.
bool makePrivateFolder(const QString& folder) {
    QStringList missing;
    for (QString current = QFileInfo(folder).absoluteFilePath(); !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString above = QFileInfo(current).absolutePath();
        if (above == current) {
            break;
        }
        current = above;
    }
    for (const QString& path : missing) {
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat status {};
    return ::lstat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

} // namespace

QString DocumentLock::lockFilePath(const QString& folder, const QString& path) {
    const QByteArray digest = QCryptographicHash::hash(realPath(path).toUtf8(), QCryptographicHash::Sha256);
    return folder + QLatin1Char('/') + QString::fromLatin1(digest.toHex()) + QStringLiteral(".lock");
}

DocumentLock::Result DocumentLock::acquire(const QString& folder, const QString& path) {
    if (!makePrivateFolder(folder)) {
        logger().error("No lock of open documents can be kept in %s: %s", folder,
                       QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const QString lockFile = lockFilePath(folder, path);
    const QByteArray encoded = QFile::encodeName(lockFile);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            logger().error("Cannot make the lock %s of %s: %s", lockFile, path,
                           QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return {nullptr, true};
            }
            logger().error("Cannot lock %s: %s", lockFile, QString::fromLocal8Bit(std::strerror(error)));
            return {};
        }
        if (locksFileAt(fd, encoded)) {
            return {std::shared_ptr<const DocumentLock>(new DocumentLock(lockFile, fd)), false};
        }
        // Its holder let go and removed it between the open and the lock: a new one.
        ::close(fd);
    }
    logger().error("Cannot lock %s: it is made and removed again all the time", lockFile);
    return {};
}

DocumentLock::~DocumentLock() {
    // Removed while still held, so that nobody takes a lock on a file about to go.
    ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_fd);
}

} // namespace Platform
