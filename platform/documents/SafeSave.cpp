#include "platform/documents/SafeSave.h"

#include "platform/documents/DocumentError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Removes the temporary file and whatever SQLite or others left beside it, unless
// dismissed after the rename.
struct TemporaryFile {
    QByteArray path;
    bool keep = false;
    ~TemporaryFile() {
        if (keep) {
            return;
        }
        ::unlink(path.constData());
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            ::unlink((path + suffix).constData());
        }
    }
};

void syncFile(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

void saveSafely(const FileWrapper& wrapper, const QString& destination) {
    // A symbolic link stays a link: the file it points to is the one replaced.
    const QFileInfo given(destination);
    const QFileInfo info(given.isSymLink() && given.exists() ? given.canonicalFilePath()
                                                             : given.absoluteFilePath());
    const QString absolute = info.absoluteFilePath();
    const QByteArray target = QFile::encodeName(absolute);

    struct stat existing {};
    const bool replaces = ::stat(target.constData(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) {
        throw DocumentError(DocumentError::Kind::couldNotReplace, absolute, EISDIR);
    }

    // Hidden, in the same folder, so that the rename stays on one file system.
    TemporaryFile temporary;
    temporary.path =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        temporary.keep = true; // nothing was made
        throw DocumentError(DocumentError::Kind::couldNotWrite, absolute, error);
    }
    ::close(fd);

    std::optional<QString> original;
    if (replaces) {
        original = absolute;
    }
    wrapper.write(QFile::decodeName(temporary.path), original);

    const mode_t mode = replaces ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    ::chmod(temporary.path.constData(), mode);
    syncFile(temporary.path, O_RDONLY);

    if (::rename(temporary.path.constData(), target.constData()) != 0) {
        throw DocumentError(DocumentError::Kind::couldNotReplace, absolute, errno);
    }
    temporary.keep = true;
    syncFile(QFile::encodeName(info.absolutePath()), O_RDONLY | O_DIRECTORY);
}

} // namespace Platform
