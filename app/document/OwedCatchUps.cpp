/*
 * Keeps, for each document file, a small JSON record in the user's state folder of the moment from
 * which its capture folder's files are owed a reading. keep() writes an Owed as a key, a UTC
 * "since", and optional folder evidence. writeWhole() puts the record in place through a ".new"
 * file that is flushed, renamed over the old record, and followed by a flush of the folder; any
 * failure throws through failed(). kept() reads records back through readFile(), which never waits
 * on a pipe and reads at most 64 KiB. A file with no record of its own falls back to the earliest
 * moment kept for any file of its document.
 */
#include "app/document/OwedCatchUps.h"

#include "app/document/ShotlistFile.h"
#include "app/live/StorageCoordinator.h"
#include "platform/core/Error.h"
#include "platform/core/SystemErrorWords.h"
#include "platform/log/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery::OwedCatchUps {

namespace {

// Built once, on first use; C++ makes that first construction thread-safe.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OwedCatchUps"));
    return instance;
}

QString pathFor(const QUuid& document) {
    return pathOf(document);
}

QString pathFor(const DocumentFile& file) {
    return pathOf(file);
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    // Takes ownership of `fd`; a negative value means none, and the destructor then closes
    // nothing.
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copies are deleted so that one descriptor is never closed twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes it, telling whether the close kept what was written.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    // Set to -1 by close(), so the destructor does not close it again.
    int m_fd;
};

// The contents of the regular file at `path`, at most `most` bytes; none when nothing is
// there, or something other than a file (a pipe is opened without waiting for a writer).
std::optional<QByteArray> readFile(const QString& path, qsizetype most) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_CLOEXEC keeps the
    // descriptor out of any child process.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // A missing record (ENOENT) is the ordinary "nothing kept" case, so it is not logged;
        // every other failure is.
        if (errno != ENOENT) {
            logger().error("Could not read the catch-up kept at %s: %s", path,
                           QString::fromLocal8Bit(std::strerror(errno)));
        }
        return std::nullopt;
    }
    struct stat status {};
    // fstat works on the open descriptor rather than the path, so the type check is of the very
    // file that was opened.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        logger().error("Ignoring %s: it is not a file", path);
        return std::nullopt;
    }
    // Sized to the smaller of the file's size and `most`: a 200 KiB file with `most` at 65536
    // gives only its first 65536 bytes.
    QByteArray contents(static_cast<qsizetype>(std::min<off_t>(status.st_size, most)), '\0');
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t read =
            ::read(file.get(), contents.data() + done, static_cast<size_t>(contents.size() - done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // Zero is end of file; any other error stops reading and keeps what was read so far.
        if (read <= 0) {
            break;
        }
        done += read;
    }
    // Cut to what was read: a file that shrank from 100 to 60 bytes after fstat yields 60 bytes.
    contents.truncate(done);
    return contents;
}

[[noreturn]] void failed(const QString& path, int error) {
    // In plain words: the system's own ("No space left on device") are the log's.
    logger().error("Could not keep the catch-up of %s: %s", path,
                   QString::fromLocal8Bit(std::strerror(error)));
    // The platform's suggestion stands unless the error is one of space or permission, which get
    // advice naming the state folder.
    QString suggestion = Platform::systemSuggestion(error, Platform::SystemAccess::write);
    if (error == ENOSPC || error == EDQUOT) {
        suggestion = QStringLiteral("Free some space on the disk that holds “%1”, then save again.")
                         .arg(QDir::toNativeSeparators(folder()));
    } else if (error == EROFS || error == EACCES || error == EPERM) {
        suggestion =
            QStringLiteral("Make “%1” writable, then save again.").arg(QDir::toNativeSeparators(folder()));
    }
    throw Platform::Error(
        QStringLiteral("What the capture folder is owed could not be kept."),
        QStringLiteral("“%1” could not be written, as %2.")
            .arg(QDir::toNativeSeparators(path), Platform::systemCause(error, Platform::SystemAccess::write)),
        suggestion);
}

// Writes `contents` whole at `path` or not at all: a file beside it, flushed to the disk,
// then renamed over it, and the rename flushed with its folder.
void writeWhole(const QString& path, const QByteArray& contents) {
    // Creates the state folder and its parents; a failure that leaves errno at 0 is reported as
    // EACCES.
    if (!QDir().mkpath(folder())) {
        failed(folder(), errno != 0 ? errno : EACCES);
    }
    const QByteArray target = QFile::encodeName(path);
    // kept() skips names ending in ".new" when it scans, so a leftover temporary is never read as
    // a record.
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());
    // The stale temporary was unlinked first so that O_EXCL can succeed. O_EXCL and O_NOFOLLOW
    // make the open fail on a symlink or on a file put there meanwhile, rather than write through
    // it; mode 0600 keeps the record to the user.
    Descriptor file(
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
        failed(path, errno);
    }
    // Removes the temporary before throwing, so no partial ".new" is left. Failures before it
    // exists, or after the rename, go straight to failed().
    const auto fail = [&](int error) {
        ::unlink(temporary.constData());
        failed(path, error);
    };
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written =
            ::write(file.get(), contents.constData() + done, static_cast<size_t>(contents.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 makes no progress and is reported as ENOSPC.
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
        }
        done += written;
    }
    // The contents reach the disk before the rename; otherwise a crash could leave the target name
    // on an empty file.
    if (::fsync(file.get()) != 0) {
        fail(errno);
    }
    // close() can report a deferred write error that the destructor would drop, so it is checked
    // here.
    if (!file.close()) {
        fail(errno);
    }
    // rename replaces the target in one step, so a reader sees either the old record whole or the
    // new one whole.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        fail(errno);
    }
    // The folder's flush makes the rename itself durable; by this point the new record is already
    // in place and no temporary remains.
    const Descriptor parent(
        ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0 || ::fsync(parent.get()) != 0) {
        failed(path, errno);
    }
}

} // namespace

QString folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored as well as an empty one: XDG_STATE_HOME=/var/s gives
    // /var/s/Tessery/Catch-ups, and "s" gives ~/.local/state/Tessery/Catch-ups.
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    return QDir(state).filePath(QStringLiteral("Tessery/Catch-ups"));
}

QString pathOf(const QUuid& document) {
    return QDir(folder()).filePath(ShotlistFile::canonicalText(document));
}

QString pathOf(const DocumentFile& file) {
    // The name holds 24 of the hash's 64 hex digits (96 bits), so the key itself never appears in
    // a file name; kept() compares the full key stored inside.
    const QByteArray key = QCryptographicHash::hash(file.key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return pathOf(file.document) + QLatin1Char('.') + QString::fromLatin1(key.left(24));
}

std::optional<DocumentFile> fileAt(const QUuid& document, const QString& path) {
    const std::optional<Platform::FolderIdentity> file = Platform::FolderIdentity::of(path);
    // No identity means nothing is at `path`.
    if (!file) {
        return std::nullopt;
    }
    // A disk that keeps inodes keeps the file's across moves and mounts; on any other the
    // file is known by where it is.
    if (file->volume.known() && file->volume.keepsInodes) {
        // The key is the volume's id, "#", then the inode number.
        return DocumentFile{document, file->volume.id + QStringLiteral("#") + QString::number(file->inode)};
    }
    // canonicalFilePath follows links and is empty when the path cannot be resolved; the cleaned
    // path given is used then.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return DocumentFile{document,
                        QStringLiteral("path:") + (resolved.isEmpty() ? QDir::cleanPath(path) : resolved)};
}

std::optional<Owed> kept(const DocumentFile& file) {
    if (const std::optional<QByteArray> contents = readFile(pathFor(file), 64 * 1024)) {
        QJsonParseError error;
        // An unparsable document yields an empty object; the error is checked below.
        const QJsonObject object = QJsonDocument::fromJson(*contents, &error).object();
        Owed owed;
        owed.since =
            QDateTime::fromString(object.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs);
        // The key is compared because the name holds only part of a hash; a record whose stored
        // key differs belongs to another file.
        if (error.error != QJsonParseError::NoError || !owed.since.isValid() ||
            object.value(QStringLiteral("key")).toString() != file.key) {
            logger().error("Ignoring the unreadable catch-up kept at %s", pathFor(file));
            return std::nullopt;
        }
        if (object.value(QStringLiteral("countedIn")).isObject()) {
            owed.countedIn =
                Platform::FolderIdentity::fromJson(object.value(QStringLiteral("countedIn")).toObject());
        }
        // Stored as a JSON double, which holds integers exactly only up to 2^53; a missing field
        // or one of another type leaves it none.
        if (object.value(QStringLiteral("countedUpTo")).isDouble()) {
            owed.countedUpTo =
                static_cast<std::int64_t>(object.value(QStringLiteral("countedUpTo")).toDouble());
        }
        return owed;
    }
    // A file without a state of its own (a copy, or one kept by the identifier alone
    // before) owes what any file of its document owes: a moment, the earliest kept, and
    // nothing of the folder counted in, which another file's rows may know otherwise.
    std::optional<Owed> earliest;
    // Both the record kept by the identifier alone (the bare name) and each file's record ("name."
    // plus a hash) match.
    const QString name = QFileInfo(pathFor(file.document)).fileName();
    const QStringList kept = QDir(folder()).entryList({name, name + QStringLiteral(".*")},
                                                      QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& other : kept) {
        // Temporaries left by writeWhole() are not records.
        if (other.endsWith(QStringLiteral(".new"))) {
            continue;
        }
        const std::optional<QByteArray> contents = readFile(QDir(folder()).filePath(other), 64 * 1024);
        if (!contents) {
            continue;
        }
        // A record kept by the identifier alone is a plain timestamp, not JSON, and parses to an
        // empty object; its trimmed text is then read as the moment.
        const QJsonObject object = QJsonDocument::fromJson(*contents).object();
        const QDateTime since =
            object.isEmpty()
                ? QDateTime::fromString(QString::fromUtf8(*contents).trimmed(), Qt::ISODateWithMs)
                : QDateTime::fromString(object.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs);
        if (!since.isValid()) {
            logger().error("Ignoring the unreadable catch-up kept at %s", other);
            continue;
        }
        // The earliest moment wins; on a tie the first one read stays.
        if (!earliest || since < earliest->since) {
            earliest = Owed{since, std::nullopt, std::nullopt};
        }
    }
    return earliest;
}

void keep(const DocumentFile& file, const Owed& owed, const std::optional<DocumentFile>& replaced) {
    QJsonObject object{{QStringLiteral("key"), file.key},
                       {QStringLiteral("since"), owed.since.toUTC().toString(Qt::ISODateWithMs)}};
    if (owed.countedIn) {
        object.insert(QStringLiteral("countedIn"), owed.countedIn->toJson());
    }
    if (owed.countedUpTo) {
        object.insert(QStringLiteral("countedUpTo"), static_cast<double>(*owed.countedUpTo));
    }
    // writeWhole() throws before anything is removed, so a failed save leaves the replaced file's
    // record as it was.
    writeWhole(pathFor(file), QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The replaced record is removed only once the new one is in place, and never when it is this
    // file's own; a failed remove is ignored.
    if (replaced && !(*replaced == file)) {
        QFile::remove(pathFor(*replaced));
    }
}

QDateTime owedBy(const StorageCoordinator* watcher, const QDateTime& now) {
    // Starts at `now`; each moment the watcher reports can only move it earlier.
    QDateTime owed = now;
    if (watcher != nullptr) {
        const auto earlier = [&owed](const std::optional<QDateTime>& moment) {
            if (moment) {
                owed = std::min(owed, *moment);
            }
        };
        if (const std::optional<CatchUpRequest> unfinished = watcher->unfinishedCatchUp()) {
            // A catch-up with no start is taken from epoch zero, so every file is owed.
            earlier(unfinished->since ? *unfinished->since : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        }
        earlier(watcher->watchEnded());
        earlier(watcher->unwrittenSince());
    }
    // For example, with nothing earlier, 12:00:00.500 gives 11:59:59.500.
    return owed.addSecs(-1);
}

} // namespace Tessery::OwedCatchUps
