#include "platform/documents/SafeSave.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/FilePlace.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

// Entries of a save that was killed before it could clean up: the hidden temporary
// file of this destination (".<name>.XXXXXX", as mkostemp fills it) and SQLite's
// companions of it. Only regular files of this user that no save has touched for a
// while go, so a save running at this moment in another process keeps its file.
void removeLeftovers(const QString& folder, const QString& fileName) {
    constexpr std::time_t quietSeconds = 60;
    const QByteArray prefix = QFile::encodeName(QStringLiteral(".") + fileName) + '.';
    const QByteArray folderPath = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folderPath.constData()), &::closedir);
    if (!directory) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix)) {
            continue;
        }
        QByteArray rest = name.mid(prefix.size());
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            if (rest.endsWith(suffix)) {
                rest.chop(qsizetype(std::strlen(suffix)));
                break;
            }
        }
        const bool temporaryName = rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
                                       return std::isalnum(static_cast<unsigned char>(c)) != 0;
                                   });
        if (!temporaryName) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(directory.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || now - info.st_mtime < quietSeconds) {
            continue;
        }
        ::unlinkat(::dirfd(directory.get()), entry->d_name, 0);
    }
}

// umask() can only be read by setting it: done once, while the program starts and has
// one thread, for kernels that do not report it.
const mode_t startUmask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

// Read without changing it, so that saves on two threads never see (or leave) a mask
// set for the moment.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray contents = status.readAll();
        for (const QByteArray& line : contents.split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return mode_t(mask & 0777);
                }
            }
        }
    }
    return startUmask;
}

} // namespace

void saveSafely(const FileWrapper& wrapper, const QString& destination) {
    // A symbolic link stays a link: the file it points to is the one replaced, also
    // when that file is not there (its disk gone); where its folder is gone too, the
    // save fails saying so rather than putting a file where the link was.
    const QFileInfo given(destination);
    const QFileInfo info(FilePlace::resolvedFile(destination));
    const QString absolute = info.absoluteFilePath();
    const QByteArray target = QFile::encodeName(absolute);

    struct stat existing {};
    const bool replaces = ::stat(target.constData(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) {
        // Named as the user chose it, so a link says where it leads.
        throw DocumentError::notARegularFile(DocumentError::Kind::couldNotReplace, given.absoluteFilePath());
    }

    removeLeftovers(info.absolutePath(), info.fileName());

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
    // SQLite's journals of the file replaced would be read as part of the new one: a
    // log another program left would show its rows instead of the saved ones, a hot
    // journal would roll the new file back into the old.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        ::unlink((target + suffix).constData());
    }
    syncFile(QFile::encodeName(info.absolutePath()), O_RDONLY | O_DIRECTORY);
}

} // namespace Platform
