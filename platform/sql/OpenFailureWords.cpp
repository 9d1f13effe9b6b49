/*
 * Explains in words why a database file could not be opened or read, judged from the file system
 * as it is now, by stat, faccessat and statvfs calls that never open the files. readingRefusal
 * checks in order: the file's folder, a folder standing where the file belongs, then the file and
 * each of its -wal, -shm and -journal companions that exist, for read permission and for a failing
 * or lost disk. readFailureWords adds a missing file to that. openFailureWords goes on to the
 * folder's write permission, a read-only disk, a full disk and a missing file, and ends with a
 * general message when nothing explains the failure.
 */
#include "platform/sql/OpenFailureWords.h"

#include "platform/core/SystemErrorWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Platform::Sql {

namespace {

// errno of an access check for `mode`, 0 when granted.
int refusal(const QString& path, int mode) {
    // As this process opens files: its effective ids and capabilities, not its real ones.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// stat follows symbolic links, so a link to a folder counts as a folder; any stat failure, a
// missing path included, gives false.
bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Words of a disk that failed as it was asked about the folder `folder`, by the errno
// it gave; none for an error of another kind.
std::optional<ErrorWords> diskWords(int error, const QString& folder) {
    // Only EIO and the lost-connection errors below give words; every other errno, 0 included,
    // gives none, so the caller picks its own words for it.
    switch (error) {
    case EIO:
        return ErrorWords{
            QStringLiteral(
                "The disk that holds the folder “%1” can’t be read: it may have been removed, or be "
                "failing.")
                .arg(folder),
            QStringLiteral("Reconnect the disk, or copy the document to another disk, then try again.")};
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
        return ErrorWords{
            QStringLiteral("The disk or network share that holds the folder “%1” is no longer connected.")
                .arg(folder),
            QStringLiteral("Reconnect it, then try again.")};
    default:
        return std::nullopt;
    }
}

// Shared by a missing folder and a missing file: in both cases the disk may simply be gone.
const QString checkDisk = QStringLiteral("Check that its disk is connected and working, then try again.");

// What keeps the folder of `file` from being reached; none when it can be.
std::optional<ErrorWords> folderRefusal(const QFileInfo& file) {
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    struct stat folderStatus {};
    // The stat errno, or ENOTDIR when the path exists but is not a folder, so both cases share one
    // switch arm. Example: for "/a/b/doc.db" where "/a/b" is a plain file, stat succeeds, S_ISDIR
    // fails, and folderError is ENOTDIR.
    const int folderError = ::stat(QFile::encodeName(file.absolutePath()).constData(), &folderStatus) != 0
                                ? errno
                                : (S_ISDIR(folderStatus.st_mode) ? 0 : ENOTDIR);
    switch (folderError) {
    case 0:
        return std::nullopt;
    case ENOTDIR:
        return ErrorWords{QStringLiteral("A part of the path “%1” is a file, not a folder.").arg(folder),
                          systemSuggestion(ENOTDIR, SystemAccess::read)};
    case EACCES:
    case EPERM:
        return ErrorWords{QStringLiteral("You don’t have permission to reach the folder “%1”.").arg(folder),
                          systemSuggestion(folderError, SystemAccess::read)};
    case ENOENT:
        return ErrorWords{QStringLiteral("The folder “%1” doesn’t exist.").arg(folder), checkDisk};
    default:
        // Disk and connection errors come before the generic message, which names the cause
        // through systemCause.
        if (std::optional<ErrorWords> words = diskWords(folderError, folder)) {
            return words;
        }
        return ErrorWords{QStringLiteral("The folder “%1” can’t be reached: %2.")
                              .arg(folder, systemCause(folderError, SystemAccess::read)),
                          systemSuggestion(folderError, SystemAccess::read)};
    }
}

// What keeps the file at `path`, or a file SQLite keeps beside it, from being read when
// it is there; none when nothing does.
std::optional<ErrorWords> readingRefusal(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (std::optional<ErrorWords> words = folderRefusal(file)) {
        return words;
    }
    // Checked only once the folder is known to be reachable, so the path's own stat is meaningful
    // here.
    if (isFolder(path)) {
        return ErrorWords{
            QStringLiteral("“%1” is a folder, not a file.").arg(name),
            QStringLiteral("Move that folder elsewhere, or choose another file, then try again.")};
    }
    // What SQLite keeps beside the file is read with it.
    for (const QString& companion : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                                     path + QStringLiteral("-journal")}) {
        const bool itself = companion == path;
        const QString companionName = QFileInfo(companion).fileName();
        // The file itself is always checked, even when missing; a companion is checked only when
        // it exists.
        if (!itself && !QFileInfo::exists(companion)) {
            continue;
        }
        if (!itself && isFolder(companion)) {
            return ErrorWords{
                QStringLiteral("“%1”, which belongs with “%2” in its folder, is a folder, not a file.")
                    .arg(companionName, name),
                QStringLiteral("Move that folder elsewhere, then try again.")};
        }
        // For a missing file itself this gives ENOENT, which is neither a permission nor a disk
        // error.
        const int error = refusal(companion, R_OK);
        if (error == EACCES || error == EPERM) {
            return ErrorWords{
                itself ? QStringLiteral("You don’t have permission to read the file “%1”.").arg(name)
                       : QStringLiteral("You don’t have permission to read “%1”, which belongs with “%2” "
                                        "in its folder.")
                             .arg(companionName, name),
                systemSuggestion(error, SystemAccess::read)};
        }
        // Disk words name the file's folder, not the companion, since the disk is what failed.
        if (std::optional<ErrorWords> words =
                diskWords(error, QDir::toNativeSeparators(file.absolutePath()))) {
            return words;
        }
        // A missing file ends the checks with no words, leaving the decision to the caller.
        // Example: a path that doesn't exist gives ENOENT, passes both checks above, breaks here,
        // and the function returns nullopt.
        if (itself && error == ENOENT) {
            break;
        }
    }
    return std::nullopt;
}

ErrorWords missingFile(const QString& name) {
    return {QStringLiteral("The file “%1” isn’t there.").arg(name), checkDisk};
}

} // namespace

std::optional<ErrorWords> readFailureWords(const QString& path) {
    if (std::optional<ErrorWords> words = readingRefusal(path)) {
        return words;
    }
    // Reached only when nothing blocks reading, so a missing file is the remaining reason.
    if (!QFileInfo::exists(path)) {
        return missingFile(QFileInfo(path).fileName());
    }
    return std::nullopt;
}

ErrorWords openFailureWords(const QString& path) {
    // Reading problems come first; the write and space checks below apply only when the file could
    // be read.
    if (std::optional<ErrorWords> words = readingRefusal(path)) {
        return *words;
    }
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    // SQLite makes its files beside the file as it opens it.
    const int writing = refusal(file.absolutePath(), W_OK | X_OK);
    if (writing == EROFS) {
        return {QStringLiteral("The disk that holds the folder “%1” is read-only.").arg(folder),
                QStringLiteral("Copy “%1” to a disk you can write to and use the copy, or make this disk "
                               "writable, then try again.")
                    .arg(name)};
    }
    if (writing == EACCES || writing == EPERM) {
        // The wording depends on whether the file exists: an existing one needs companions beside
        // it, a missing one would have to be made.
        return {(file.exists()
                     ? QStringLiteral("You don’t have permission to write in the folder “%1”, where "
                                      "“%2” needs files beside it.")
                     : QStringLiteral("You don’t have permission to make the file “%2” in the folder "
                                      "“%1”."))
                    .arg(folder, name),
                systemSuggestion(writing, SystemAccess::write)};
    }
    // A disk whose every block or every file entry is taken refuses a new file.
    struct statvfs disk {};
    // A statvfs failure skips this check. Requiring f_files > 0 keeps a file system that reports
    // no file entries at all from counting as full. Example: f_files = 0 and f_favail = 0 with
    // free blocks is not reported as full.
    if (::statvfs(QFile::encodeName(file.absolutePath()).constData(), &disk) == 0 &&
        (disk.f_bavail == 0 || (disk.f_files > 0 && disk.f_favail == 0))) {
        return {QStringLiteral("The disk that holds the folder “%1” is full.").arg(folder),
                systemSuggestion(ENOSPC, SystemAccess::write)};
    }
    // Only reached with a writable folder and free space, so a missing file is the remaining
    // reason.
    if (!file.exists()) {
        return missingFile(name);
    }
    // Fallback when no check explains the failure.
    return {QStringLiteral("The file “%1” can’t be opened.").arg(name), checkDisk};
}

} // namespace Platform::Sql
