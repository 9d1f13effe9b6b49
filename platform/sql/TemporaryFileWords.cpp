/*
 * Finds the folder SQLite would use for temporary files by walking the same candidates in the same
 * order. A failure to make a temporary file is then turned into a reason and a remedy by asking
 * the file system about that folder now. A missing folder, a full disk and any other refusal each
 * get their own words.
 */
#include "platform/sql/TemporaryFileWords.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Platform::Sql {

namespace {

bool isWritableFolder(const QByteArray& path) {
    struct stat status {};
    // As SQLite asks: by the real ids, with search as well as write.
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}

} // namespace

QString temporaryFolder() {
    // SQLite reads the variables as it starts; this process leaves them as they were.
    const QByteArray candidates[] = {sqlite3_temp_directory != nullptr ? QByteArray(sqlite3_temp_directory)
                                                                       : QByteArray(),
                                     qgetenv("SQLITE_TMPDIR"),
                                     qgetenv("TMPDIR"),
                                     QByteArrayLiteral("/var/tmp"),
                                     QByteArrayLiteral("/usr/tmp"),
                                     QByteArrayLiteral("/tmp"),
                                     QByteArrayLiteral(".")};
    // An empty candidate, such as an unset variable, fails at once; the first writable folder
    // wins.
    for (const QByteArray& candidate : candidates) {
        if (isWritableFolder(candidate)) {
            // The path is made absolute, so a relative candidate such as "." names a real place in
            // the message.
            return QDir(QFile::decodeName(candidate)).absolutePath();
        }
    }
    return {};
}

ErrorWords temporaryFileWords() {
    const QString folder = temporaryFolder();
    if (folder.isEmpty()) {
        return {QStringLiteral("No folder for temporary files can be written in: neither “/var/tmp” nor "
                               "“/tmp”."),
                QStringLiteral("Make one of them a folder you can write in, then try again.")};
    }
    const QString named = QDir::toNativeSeparators(folder);
    // A disk whose every block or every file entry is taken refuses a new file.
    struct statvfs disk {};
    // f_bavail counts the blocks free to ordinary users; a file system that reports no file
    // entries at all (f_files 0) is not taken as full, and a failed statvfs falls through to the
    // general reason.
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
        (disk.f_bavail == 0 || (disk.f_files > 0 && disk.f_favail == 0))) {
        return {
            QStringLiteral("The disk that holds the folder “%1”, where temporary files are made, is full.")
                .arg(named),
            QStringLiteral("Free some space on that disk, then try again.")};
    }
    // The folder exists and its disk is not full, yet it still refused the file, so the advice
    // points at the disk.
    return {QStringLiteral("A temporary file couldn’t be made in the folder “%1”, where temporary files are "
                           "made.")
                .arg(named),
            QStringLiteral("Check that its disk is connected and working, then try again.")};
}

} // namespace Platform::Sql
