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
    return FilePlace{std::uint64_t(folder.st_dev), std::uint64_t(folder.st_ino), file, std::nullopt};
}

// How the folder now at the recorded folder's path stands to it: by the disks' own
// identities where both tell one, else by device and inode, which is all there is.
FilePlace::Change folderChange(const FilePlace& now, const FilePlace& recorded, bool fileThere) {
    const auto otherDisk = fileThere ? FilePlace::Change::onAnotherDisk : FilePlace::Change::diskReplaced;
    if (recorded.folder) {
        if (const std::optional<FolderIdentity> identity =
                FolderIdentity::of(QFileInfo(now.file).absolutePath())) {
            switch (identity->compare(*recorded.folder)) {
            case FolderIdentity::Sameness::same:
                // Its disk, connected again perhaps under another device number.
                return FilePlace::Change::none;
            case FolderIdentity::Sameness::other:
                return identity->volume.sameAs(recorded.folder->volume) ? FilePlace::Change::folderReplaced
                                                                        : otherDisk;
            case FolderIdentity::Sameness::unknown:
                break;
            }
        }
    }
    if (now.sameFolder(recorded)) {
        return FilePlace::Change::none;
    }
    return now.device != recorded.device ? otherDisk : FilePlace::Change::folderReplaced;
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
    std::optional<FilePlace> place = folderOf(resolvedFile(path), missing);
    if (place) {
        place->folder = FolderIdentity::of(QFileInfo(place->file).absolutePath());
    }
    return place;
}

bool FilePlace::sameFolderNow(const QString& first, const QString& second) {
    bool missing = false;
    const std::optional<FilePlace> one = folderOf(resolvedFile(first), missing);
    const std::optional<FilePlace> other = folderOf(resolvedFile(second), missing);
    return one && other && one->sameFolder(*other);
}

FilePlace::Change FilePlace::changeOf(const QString& path, const std::optional<FilePlace>& recorded) {
    const QString file = resolvedFile(path);
    // A link put in the file's place leads a save into the file it names, another
    // document perhaps, wherever that lies.
    if (recorded && file != recorded->file) {
        return Change::linkedElsewhere;
    }
    bool missing = false;
    const std::optional<FilePlace> now = folderOf(file, missing);
    if (!now) {
        return missing ? Change::folderGone : Change::none;
    }
    struct stat status {};
    const bool fileGone = ::stat(QFile::encodeName(file).constData(), &status) != 0 && nothingThere();
    if (recorded) {
        if (const Change change = folderChange(*now, *recorded, !fileGone); change != Change::none) {
            return change;
        }
    }
    return fileGone ? Change::fileGone : Change::none;
}

} // namespace Platform
