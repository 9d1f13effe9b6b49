#include "platform/sql/OpenFailureWords.h"

#include "platform/core/SystemErrorWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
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

bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

ErrorWords openFailureWords(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QString checkDisk = QStringLiteral("Check that its disk is connected and working, then try again.");
    struct stat folderStatus {};
    const int folderError = ::stat(QFile::encodeName(file.absolutePath()).constData(), &folderStatus) != 0
                                ? errno
                                : (S_ISDIR(folderStatus.st_mode) ? 0 : ENOTDIR);
    switch (folderError) {
    case 0:
        break;
    case ENOTDIR:
        return {QStringLiteral("A part of the path “%1” is a file, not a folder.").arg(folder),
                systemSuggestion(ENOTDIR, SystemAccess::read)};
    case EACCES:
    case EPERM:
        return {QStringLiteral("You don’t have permission to reach the folder “%1”.").arg(folder),
                systemSuggestion(folderError, SystemAccess::read)};
    default:
        return {QStringLiteral("The folder “%1” doesn’t exist.").arg(folder), checkDisk};
    }
    if (isFolder(path)) {
        return {QStringLiteral("“%1” is a folder, not a file.").arg(name),
                QStringLiteral("Move that folder elsewhere, or choose another file, then try again.")};
    }
    // What SQLite keeps beside the file is read with it.
    for (const QString& companion : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                                     path + QStringLiteral("-journal")}) {
        const bool itself = companion == path;
        const QString companionName = QFileInfo(companion).fileName();
        if (!itself && !QFileInfo::exists(companion)) {
            continue;
        }
        if (!itself && isFolder(companion)) {
            return {QStringLiteral("“%1”, which belongs with “%2” in its folder, is a folder, not a file.")
                        .arg(companionName, name),
                    QStringLiteral("Move that folder elsewhere, then try again.")};
        }
        const int error = refusal(companion, R_OK);
        if (error == EACCES || error == EPERM) {
            return {itself ? QStringLiteral("You don’t have permission to read the file “%1”.").arg(name)
                           : QStringLiteral("You don’t have permission to read “%1”, which belongs with “%2” "
                                            "in its folder.")
                                 .arg(companionName, name),
                    systemSuggestion(error, SystemAccess::read)};
        }
        if (itself && error == ENOENT) {
            break;
        }
    }
    // SQLite makes its files beside the file as it opens it.
    const int writing = refusal(file.absolutePath(), W_OK | X_OK);
    if (writing == EROFS) {
        return {QStringLiteral("The disk that holds the folder “%1” is read-only.").arg(folder),
                QStringLiteral("Copy “%1” to a disk you can write to and use the copy, or make this disk "
                               "writable, then try again.")
                    .arg(name)};
    }
    if (writing == EACCES || writing == EPERM) {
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
    if (::statvfs(QFile::encodeName(file.absolutePath()).constData(), &disk) == 0 &&
        (disk.f_bavail == 0 || (disk.f_files > 0 && disk.f_favail == 0))) {
        return {QStringLiteral("The disk that holds the folder “%1” is full.").arg(folder),
                systemSuggestion(ENOSPC, SystemAccess::write)};
    }
    if (!file.exists()) {
        return {QStringLiteral("The file “%1” isn’t there.").arg(name), checkDisk};
    }
    return {QStringLiteral("The file “%1” can’t be opened.").arg(name), checkDisk};
}

} // namespace Platform::Sql
