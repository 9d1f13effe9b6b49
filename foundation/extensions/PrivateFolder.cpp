/*
 * Finds a folder that only the current user can use: firstPrivateFolder tries candidates in order,
 * privateFolderProblem makes each one if missing and checks its type, owner and mode, and
 * folderWriteProblem proves it is writable by writing one byte to a throwaway file. Each failing
 * step yields a lower-case reason from plainFolderReason or a fixed phrase, and when every
 * candidate fails they are gathered into a PrivateFolderError. temporaryFolderCandidates supplies
 * the usual list to try.
 */
#include "foundation/extensions/PrivateFolder.h"

#include "platform/core/SystemErrorWords.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace TessExtensions {

// A full quota (EDQUOT) reads the same as a full disk; any code not listed is worded by
// Platform::systemCause for a write.
QString plainFolderReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("its disk is full");
    case EROFS:
        return QStringLiteral("its disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("you don’t have permission to write in it");
    case ENOENT:
        return QStringLiteral("it doesn’t exist");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    default:
        // In plain words too: the system's own ("Too many levels of symbolic links") are the log's.
        return Platform::systemCause(error, Platform::SystemAccess::write);
    }
}

PrivateFolderError::PrivateFolderError(QString description, std::vector<FolderFailure> failures)
    : Platform::Error(std::move(description))
    , m_failures(std::move(failures)) {}

QString PrivateFolderError::failureReason() const {
    QStringList lines;
    for (const FolderFailure& failure : m_failures) {
        // Example line: "“/tmp/tessery-1000” can’t be used: its disk is full."
        lines << QStringLiteral("“%1” can’t be used: %2.").arg(failure.folder, failure.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

QString PrivateFolderError::recoverySuggestion() const {
    // Only exactly one failure gets the singular wording; an empty list gets the plural one.
    return m_failures.size() == 1
               ? QStringLiteral("Free some space on the folder’s disk or make it writable, then try again.")
               : QStringLiteral(
                     "Free some space on one of these folders’ disks or make one writable, then try "
                     "again.");
}

QString folderWriteProblem(const QString& folder) {
    // mkstemp replaces the XXXXXX with unique characters and creates the file exclusively, so the
    // probe never overwrites an existing file.
    QByteArray pattern = QFile::encodeName(folder) + "/.write-probe-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return plainFolderReason(errno);
    }
    // A full disk can still take an empty file; one byte needs a block.
    const bool written = ::write(fd, "x", 1) == 1;
    // errno is saved before close and unlink can change it.
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.constData());
    return written ? QString() : plainFolderReason(error);
}

QString privateFolderProblem(const QString& folder, bool make) {
    const QByteArray path = QFile::encodeName(folder);
    // An existing path (EEXIST) is accepted here and judged by the checks below; mkdir makes only
    // the last component, so a missing parent gives "it doesn’t exist".
    if (make && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return plainFolderReason(errno);
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a folder fails the folder test below.
    if (::lstat(path.constData(), &status) != 0) {
        return plainFolderReason(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return QStringLiteral("it is not a folder");
    }
    // Example: mode 0755 gives 0755 & 0077 = 055, not private; 0700 gives 0 and passes if the
    // owner is the effective user.
    if (status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0) {
        return QStringLiteral("it is not private to this user");
    }
    return folderWriteProblem(folder);
}

QString firstPrivateFolder(const QStringList& folders, const QString& description) {
    std::vector<FolderFailure> failures;
    for (const QString& folder : folders) {
        // Every candidate is made if missing, even ones later rejected.
        QString problem = privateFolderProblem(folder, true);
        if (problem.isEmpty()) {
            return folder;
        }
        failures.push_back({folder, std::move(problem)});
    }
    // Reached only when no candidate passed; an empty list throws with no failures.
    throw PrivateFolderError(description, std::move(failures));
}

QStringList temporaryFolderCandidates() {
    QStringList folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR adds nothing.
    if (!runtime.isEmpty()) {
        folders << QFile::decodeName(runtime);
    }
    // Example: effective uid 1000 and a temporary path of /tmp give "/tmp/tessery-1000", so each
    // user gets a folder of their own.
    folders << QDir::tempPath() + QStringLiteral("/tessery-") + QString::number(::geteuid());
    return folders;
}

} // namespace TessExtensions
