#include "platform/documents/DocumentLock.h"

#include "platform/core/SystemErrorWords.h"
#include "platform/log/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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
    if (::lstat(encoded.constData(), &status) != 0) {
        return false;
    }
    // Why not, as errno, for whoever reads it next.
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        errno = EPERM;
        return false;
    }
    return true;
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

// The lock file of `path` in `folder`, held; else why not, in the system's words for the
// log and as errno (0 for none).
Taken lockByName(const QString& folder, const QString& lockFile, int& fd, QString& problem, int& error) {
    fd = -1;
    if (!makePrivateFolder(folder)) {
        error = errno;
        problem = QString::fromLocal8Bit(std::strerror(error));
        return Taken::unavailable;
    }
    const QByteArray encoded = QFile::encodeName(lockFile);
    for (int attempt = 0; attempt < 8; ++attempt) {
        fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = errno;
            problem = QString::fromLocal8Bit(std::strerror(error));
            return Taken::unavailable;
        }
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
    error = 0;
    problem = QStringLiteral("it is made and removed again all the time");
    return Taken::unavailable;
}

// The identity claimed as a name in the kernel's abstract socket namespace, which every
// process of the machine shares whatever its runtime and cache folders (or none), and
// which the kernel lets go of with the socket. No file stands for it anywhere.
Taken claimIdentity(const QString& identity, int& fd, QString& problem) {
    fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return Taken::unavailable;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QByteArrayLiteral("photo.vantmere.Tessery/open-file/") + identity.toLatin1();
    // The leading NUL of sun_path makes the name abstract.
    const std::size_t length = std::min(std::size_t(name.size()), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.constData(), length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address),
               socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0) {
        return Taken::held;
    }
    const int error = errno;
    ::close(std::exchange(fd, -1));
    problem = QString::fromLocal8Bit(std::strerror(error));
    return error == EADDRINUSE ? Taken::heldElsewhere : Taken::unavailable;
}

// The identity lock of the file at `path`, held in `lockFile`.
Taken lockIdentity(const QString& path, QString& lockFile, int& fd, QString& problem) {
    fd = -1;
    lockFile = DocumentLock::identityLockPath(path);
    if (lockFile.isEmpty()) {
        problem =
            QFileInfo::exists(path) ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        return Taken::unavailable;
    }
    int error = 0;
    return lockByName(DocumentLock::identityFolder(), lockFile, fd, problem, error);
}

void release(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

void letGo(const QString& lockFile, int fd) {
    if (fd >= 0) {
        // Removed while still held, so that nobody takes a lock on a file about to go.
        ::unlink(QFile::encodeName(lockFile).constData());
        ::close(fd);
    }
}

} // namespace

QString DocumentLock::identityFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0) {
        return QFile::decodeName(runtime) + QStringLiteral("/open-files");
    }
    return QDir::tempPath() + QStringLiteral("/open-files-") + QString::number(::geteuid());
}

QString DocumentLock::identity(const QString& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_TYPE | STATX_INO | STATX_BTIME,
                &status) != 0 ||
        !S_ISREG(status.stx_mode)) {
        return {};
    }
    const qulonglong device = makedev(status.stx_dev_major, status.stx_dev_minor);
    QString text = QStringLiteral("%1-%2").arg(device).arg(qulonglong(status.stx_ino));
    // A file made later in a deleted file's inode is born later: another file.
    if ((status.stx_mask & STATX_BTIME) != 0) {
        text += QStringLiteral("-%1.%2")
                    .arg(qlonglong(status.stx_btime.tv_sec))
                    .arg(qulonglong(status.stx_btime.tv_nsec), 9, 10, QLatin1Char('0'));
    }
    return text;
}

QString DocumentLock::identityLockPath(const QString& path) {
    const QString held = identity(path);
    return held.isEmpty() ? QString() : identityFolder() + QLatin1Char('/') + held + QStringLiteral(".lock");
}

DocumentLock::Result DocumentLock::acquire(const QString& folder, const QString& path) {
    const QString claimed = identity(path);
    int claimFd = -1;
    if (!claimed.isEmpty()) {
        QString claimProblem;
        const Taken claim = claimIdentity(claimed, claimFd, claimProblem);
        if (claim == Taken::heldElsewhere) {
            return {nullptr, true, {}};
        }
        if (claim == Taken::unavailable) {
            logger().error("Cannot claim the identity of %s: %s", path, claimProblem);
        }
    }
    QString identityFile;
    int identityFd = -1;
    QString identityProblem;
    const Taken identity = lockIdentity(path, identityFile, identityFd, identityProblem);
    if (identity == Taken::heldElsewhere) {
        release(claimFd);
        return {nullptr, true, {}};
    }
    const QString lockFile = lockFilePath(folder, path);
    int nameFd = -1;
    QString nameProblem;
    int nameError = 0;
    const Taken name = lockByName(folder, lockFile, nameFd, nameProblem, nameError);
    if (name == Taken::heldElsewhere) {
        letGo(identityFile, identityFd);
        release(claimFd);
        return {nullptr, true, {}};
    }
    if (name == Taken::unavailable) {
        logger().error("No lock of %s can be kept in %s: %s", path, folder, nameProblem);
    }
    if (identity == Taken::unavailable && QFileInfo::exists(path)) {
        logger().error("Cannot lock the identity of %s: %s", path, identityProblem);
    }
    if (identity == Taken::unavailable && name == Taken::unavailable && claimFd < 0) {
        // In plain words: the system's own ("Not a directory") are the log's.
        QString problem;
        switch (nameError) {
        case 0:
            problem = QStringLiteral("another program keeps removing the marks made there");
            break;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
            problem = QStringLiteral("its disk can’t keep the marks");
            break;
        default:
            problem = systemCause(nameError, SystemAccess::write);
            break;
        }
        return {nullptr, false, problem};
    }
    return {std::shared_ptr<const DocumentLock>(
                new DocumentLock(lockFile, nameFd, identityFile, identityFd, claimed, claimFd)),
            false,
            {}};
}

void DocumentLock::holdFileAt(const QString& path) const {
    const QString claimed = identity(path);
    // Written in place: the same file, held already.
    if (!claimed.isEmpty() && claimed == m_identity) {
        return;
    }
    int claimFd = -1;
    QString claimProblem;
    if (claimed.isEmpty() || claimIdentity(claimed, claimFd, claimProblem) != Taken::held) {
        logger().error("Cannot claim the identity of %s: %s", path, claimProblem);
    } else {
        release(std::exchange(m_claimFd, claimFd));
        m_identity = claimed;
    }
    if (m_identityFd >= 0 && identityLockPath(path) == m_identityFile) {
        return;
    }
    QString identityFile;
    int fd = -1;
    QString problem;
    if (lockIdentity(path, identityFile, fd, problem) != Taken::held) {
        logger().error("Cannot lock the identity of %s: %s", path, problem);
        return;
    }
    letGo(m_identityFile, m_identityFd);
    m_identityFile = identityFile;
    m_identityFd = fd;
}

DocumentLock::~DocumentLock() {
    letGo(m_lockFile, m_fd);
    letGo(m_identityFile, m_identityFd);
    release(m_claimFd);
}

} // namespace Platform
