#include "app/document/WorkingCopy.h"

#include "app/data/formatting/ContentType.h"
#include "foundation/extensions/PrivateFolder.h"
#include "platform/log/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("WorkingCopy"));
    return instance;
}

const QString folderName = QStringLiteral("photo.vantmere.Tessery");
const QString lockSuffix = QStringLiteral(".lock");
const char* const companionSuffixes[] = {"-journal", "-wal", "-shm"};

void removeWithCompanions(const QByteArray& path) {
    ::unlink(path.constData());
    for (const char* suffix : companionSuffixes) {
        ::unlink((path + suffix).constData());
    }
}

// Whether `name` is one a copy or its companions get: the document identifier, the
// unique part and the shotlist extension. The folders are the user's, who may save
// documents of their own there; those never match.
bool isCopyName(const QString& name) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-[A-Za-z0-9]{6}\\.%1"
                       "(-journal|-wal|-shm|\\.lock)?$")
            .arg(QRegularExpression::escape(ContentType::shotlist().preferredFilenameExtension)));
    return shape.match(name).hasMatch();
}

QString cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Whether `lockFd` still locks the file at `lockPath`: a cleaner that took the lock
// first removes the file, and a lock on a removed file protects nothing.
bool locksFileAt(int lockFd, const QByteArray& lockPath) {
    struct stat held {};
    struct stat named {};
    return ::fstat(lockFd, &held) == 0 && ::lstat(lockPath.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Whether another process has the SQLite shared-memory file at `path` open: every
// connection keeps a read lock on it for its life.
bool isSharedMemoryInUse(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool inUse = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

// Whether any process this user can see has one of `paths` open: a program that opened
// a copy (sqlite3, a backup tool) may read or write it at any moment, lock or not.
bool openAnywhere(const std::vector<QByteArray>& paths) {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (const QByteArray& path : paths) {
        struct stat status {};
        if (::stat(path.constData(), &status) == 0) {
            files.emplace_back(status.st_dev, status.st_ino);
        }
    }
    if (files.empty()) {
        return false;
    }
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        if (process.isEmpty() || !process.front().isDigit()) {
            continue;
        }
        const QString descriptors = QStringLiteral("/proc/") + process + QStringLiteral("/fd");
        for (const QString& fd : QDir(descriptors).entryList(QDir::Files | QDir::System)) {
            struct stat status {};
            if (::stat(QFile::encodeName(descriptors + QLatin1Char('/') + fd).constData(), &status) != 0) {
                continue;
            }
            if (std::find(files.begin(), files.end(), std::pair(status.st_dev, status.st_ino)) !=
                files.end()) {
                return true;
            }
        }
    }
    return false;
}

// Whether `folder` is ours alone: a folder another user can write in may hold files
// that are not copies.
bool isOwnPrivateFolder(const QByteArray& folder) {
    struct stat status {};
    return ::lstat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0077) == 0;
}

int removeAbandonedIn(const QString& folder) {
    const QByteArray encodedFolder = QFile::encodeName(folder);
    if (!isOwnPrivateFolder(encodedFolder)) {
        return 0;
    }
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!name.endsWith(lockSuffix) || !isCopyName(name)) {
            continue;
        }
        const QByteArray lockPath = encodedFolder + '/' + QFile::encodeName(name);
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        // Nobody holds its lock: the process that made it has ended. Another program
        // that has the copy open keeps it still.
        const QByteArray copyPath = lockPath.chopped(lockSuffix.size());
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && locksFileAt(fd, lockPath) &&
            !openAnywhere({copyPath, copyPath + "-journal", copyPath + "-wal", copyPath + "-shm"})) {
            removeWithCompanions(copyPath);
            ::unlink(lockPath.constData());
            ++removed;
        }
        ::close(fd);
    }
    // A file without a lock is not provably a copy of this program's: a document the
    // user saved here under a copy's name, or one of a version that made no locks. It
    // stays.
    return removed;
}

} // namespace

QStringList WorkingCopy::candidateFolders() {
    QStringList folders;
    if (const QString cache = cacheFolder(); !cache.isEmpty()) {
        folders << cache + QLatin1Char('/') + folderName;
    }
    for (const QString& temporary : TessExtensions::temporaryFolderCandidates()) {
        folders << temporary + QLatin1Char('/') + folderName;
    }
    return folders;
}

QString WorkingCopy::folder() {
    std::vector<TessExtensions::FolderFailure> failures;
    const QString cache = cacheFolder();
    // The cache folder is the user's own; it may not exist yet.
    if (!cache.isEmpty()) {
        QDir().mkpath(cache);
    }
    for (const QString& candidate : candidateFolders()) {
        const QString base = QFileInfo(candidate).path();
        // A temporary folder must be the user's alone before a folder is made in it.
        if (base != cache) {
            if (QString problem = TessExtensions::privateFolderProblem(base, true); !problem.isEmpty()) {
                failures.push_back({base, std::move(problem)});
                continue;
            }
        }
        QString problem = TessExtensions::privateFolderProblem(candidate, true);
        if (problem.isEmpty()) {
            return candidate;
        }
        failures.push_back({candidate, std::move(problem)});
    }
    for (const auto& failure : failures) {
        logger().error("No working copy can be kept in %s: %s", failure.folder, failure.reason);
    }
    throw TessExtensions::PrivateFolderError(
        QStringLiteral("Tessery has no folder it can keep its working copy of the document in."),
        std::move(failures));
}

bool WorkingCopy::isCopyFolder(const QString& folder) {
    const QString asked = QFileInfo(folder).canonicalFilePath();
    if (asked.isEmpty()) {
        return false;
    }
    const QStringList candidates = candidateFolders();
    return std::any_of(candidates.begin(), candidates.end(), [&](const QString& candidate) {
        return QFileInfo(candidate).canonicalFilePath() == asked;
    });
}

int WorkingCopy::removeAbandoned() {
    int removed = 0;
    for (const QString& folder : candidateFolders()) {
        removed += removeAbandonedIn(folder);
    }
    if (removed > 0) {
        logger().notice("Removed %d working copies left by processes that ended", removed);
    }
    return removed;
}

std::shared_ptr<const WorkingCopy> WorkingCopy::reserve(const QString& name, const QString& extension) {
    const QString copies = folder();
    const int suffixLength = int(extension.size() + 1 + lockSuffix.size());
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray lockPath = QFile::encodeName(copies + QLatin1Char('/') + name) + "-XXXXXX." +
                              QFile::encodeName(extension) + QFile::encodeName(lockSuffix);
        // The lock comes first, so that a copy without one is never in use.
        const int lockFd = ::mkostemps(lockPath.data(), suffixLength, O_CLOEXEC);
        if (lockFd < 0) {
            throw TessExtensions::PrivateFolderError(
                QStringLiteral("Tessery can’t make a working copy of the document."),
                {{copies, TessExtensions::plainFolderReason(errno)}});
        }
        // Where the file system cannot lock, no cleaner can take the lock either, and
        // the lock file alone keeps the copy.
        int locked = 0;
        do {
            locked = ::flock(lockFd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (!locksFileAt(lockFd, lockPath)) {
            ::close(lockFd);
            continue;
        }
        const QByteArray path = lockPath.chopped(lockSuffix.size());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            const int error = errno;
            ::unlink(lockPath.constData());
            ::close(lockFd);
            if (error == EEXIST) {
                continue;
            }
            throw TessExtensions::PrivateFolderError(
                QStringLiteral("Tessery can’t make a working copy of the document."),
                {{copies, TessExtensions::plainFolderReason(error)}});
        }
        ::close(fd);
        return std::shared_ptr<const WorkingCopy>(new WorkingCopy(QFile::decodeName(path), lockFd));
    }
    throw TessExtensions::PrivateFolderError(
        QStringLiteral("Tessery can’t make a working copy of the document."),
        {{copies, QStringLiteral("no free name was found")}});
}

std::shared_ptr<const WorkingCopy> WorkingCopy::makeEmpty(const QString& name, const QString& extension) {
    return reserve(name, extension);
}

bool WorkingCopy::isHeldByAnotherProgram(const QString& path) {
    return isSharedMemoryInUse(QFile::encodeName(path) + "-shm");
}

WorkingCopy::~WorkingCopy() {
    const QByteArray path = QFile::encodeName(m_path);
    removeWithCompanions(path);
    // The lock goes last: until then no cleaner touches the copy.
    ::unlink((path + QFile::encodeName(lockSuffix)).constData());
    ::close(m_lockFd);
}

} // namespace Tessery
