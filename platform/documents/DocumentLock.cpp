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
#include <utility>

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

namespace {

enum class Taken { held, heldElsewhere, unavailable };

Taken lockExclusively(int fd, int& error) {
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        return Taken::held;
    }
    error = errno;
    return error == EWOULDBLOCK ? Taken::heldElsewhere : Taken::unavailable;
}

// The lock on the file itself, when it is a regular file: opened without waiting (a
// named pipe would wait for a writer) and only to be locked.
Taken lockFileItself(const QString& path, int& fd, QString& problem) {
    fd = ::open(QFile::encodeName(realPath(path)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return Taken::unavailable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(std::exchange(fd, -1));
        problem = QStringLiteral("not a regular file");
        return Taken::unavailable;
    }
    int error = 0;
    const Taken taken = lockExclusively(fd, error);
    if (taken != Taken::held) {
        ::close(std::exchange(fd, -1));
        problem = QString::fromLocal8Bit(std::strerror(error));
    }
    return taken;
}

// The lock file of `path` in `folder`, held.
Taken lockByName(const QString& folder, const QString& lockFile, int& fd, QString& problem) {
    fd = -1;
    if (!makePrivateFolder(folder)) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return Taken::unavailable;
    }
    const QByteArray encoded = QFile::encodeName(lockFile);
    for (int attempt = 0; attempt < 8; ++attempt) {
        fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            problem = QString::fromLocal8Bit(std::strerror(errno));
            return Taken::unavailable;
        }
        int error = 0;
        const Taken taken = lockExclusively(fd, error);
        if (taken != Taken::held) {
            ::close(std::exchange(fd, -1));
            problem = QString::fromLocal8Bit(std::strerror(error));
            return taken;
        }
        if (locksFileAt(fd, encoded)) {
            return Taken::held;
        }
        // Its holder let go and removed it between the open and the lock: a new one.
        ::close(std::exchange(fd, -1));
    }
    problem = QStringLiteral("it is made and removed again all the time");
    return Taken::unavailable;
}

} // namespace

DocumentLock::Result DocumentLock::acquire(const QString& folder, const QString& path) {
    int fileFd = -1;
    QString fileProblem;
    const Taken file = lockFileItself(path, fileFd, fileProblem);
    if (file == Taken::heldElsewhere) {
        return {nullptr, true, {}};
    }
    const QString lockFile = lockFilePath(folder, path);
    int nameFd = -1;
    QString nameProblem;
    const Taken name = lockByName(folder, lockFile, nameFd, nameProblem);
    if (name == Taken::heldElsewhere) {
        if (fileFd >= 0) {
            ::close(fileFd);
        }
        return {nullptr, true, {}};
    }
    if (name == Taken::unavailable) {
        logger().error("No lock of %s can be kept in %s: %s", path, folder, nameProblem);
    }
    if (file == Taken::unavailable && QFileInfo::exists(path)) {
        logger().error("Cannot lock %s itself: %s", path, fileProblem);
    }
    if (file == Taken::unavailable && name == Taken::unavailable) {
        return {nullptr, false, nameProblem};
    }
    return {std::shared_ptr<const DocumentLock>(new DocumentLock(lockFile, nameFd, fileFd)), false, {}};
}

void DocumentLock::holdFileAt(const QString& path) const {
    int fd = -1;
    QString problem;
    if (lockFileItself(path, fd, problem) != Taken::held) {
        logger().error("Cannot lock %s itself: %s", path, problem);
        return;
    }
    if (m_fileFd >= 0) {
        ::close(m_fileFd);
    }
    m_fileFd = fd;
}

DocumentLock::~DocumentLock() {
    if (m_fd >= 0) {
        // Removed while still held, so that nobody takes a lock on a file about to go.
        ::unlink(QFile::encodeName(m_lockFile).constData());
        ::close(m_fd);
    }
    if (m_fileFd >= 0) {
        ::close(m_fileFd);
    }
}

} // namespace Platform
