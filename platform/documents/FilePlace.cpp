#include "platform/documents/FilePlace.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace Platform {

namespace {

// Whether a failed stat() says that nothing is there; any other failure (a disk that
// does not answer, a missing permission) is for the save itself to report.
bool nothingThere() {
    return errno == ENOENT || errno == ENOTDIR;
}

std::optional<FilePlace> folderOf(const QString& file, bool& missing) {
    struct stat folder {};
    missing = false;
    if (::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) != 0) {
        missing = nothingThere();
        return std::nullopt;
    }
    if (!S_ISDIR(folder.st_mode)) {
        missing = true;
        return std::nullopt;
    }
    return FilePlace{std::uint64_t(folder.st_dev), std::uint64_t(folder.st_ino)};
}

} // namespace

QString FilePlace::resolvedFile(const QString& path) {
    QString resolved = QFileInfo(path).absoluteFilePath();
    // As many hops as the kernel follows.
    for (int hop = 0; hop < 40 && QFileInfo(resolved).isSymLink(); ++hop) {
        resolved = QFileInfo(resolved).symLinkTarget();
    }
    return resolved;
}

std::optional<FilePlace> FilePlace::of(const QString& path) {
    bool missing = false;
    return folderOf(resolvedFile(path), missing);
}

FilePlace::Change FilePlace::changeOf(const QString& path, const std::optional<FilePlace>& recorded) {
    const QString file = resolvedFile(path);
    bool missing = false;
    const std::optional<FilePlace> now = folderOf(file, missing);
    if (!now) {
        return missing ? Change::folderGone : Change::none;
    }
    if (recorded && now != recorded) {
        return now->device != recorded->device ? Change::diskReplaced : Change::folderReplaced;
    }
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0 && nothingThere()) {
        return Change::fileGone;
    }
    return Change::none;
}

} // namespace Platform
