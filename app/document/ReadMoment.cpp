#include "app/document/ReadMoment.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery {

namespace {

// SQLite's database header.
constexpr int headerSize = 100;

// A file system that keeps what it was told of a file a while (FUSE keeps a file's status
// for a second) is asked again.
constexpr int askAgain = AT_STATX_FORCE_SYNC;

QByteArray marksOf(const struct statx& status) {
    return QByteArray::number(status.stx_dev_major) + ',' + QByteArray::number(status.stx_dev_minor) + ':' +
           QByteArray::number(qulonglong(status.stx_ino)) + ':' +
           QByteArray::number(qulonglong(status.stx_size)) + ':' +
           QByteArray::number(qlonglong(status.stx_mtime.tv_sec)) + '.' +
           QByteArray::number(status.stx_mtime.tv_nsec) + ':' +
           QByteArray::number(qlonglong(status.stx_ctime.tv_sec)) + '.' +
           QByteArray::number(status.stx_ctime.tv_nsec);
}

} // namespace

std::optional<ReadMoment> ReadMoment::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // The header is read through the descriptor whose status is taken, so both are of one
    // file even while another program puts a new one in its place; a descriptor opened
    // anew reads what the disk holds now, also through FUSE. This process holds no
    // SQLite lock on the file as it is marked: closing a descriptor of it would let go of
    // every lock the process has on it.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct statx status {};
    QByteArray header(headerSize, '\0');
    ssize_t read = -1;
    if (::statx(fd, "", AT_EMPTY_PATH | askAgain, STATX_BASIC_STATS, &status) == 0) {
        do {
            read = ::pread(fd, header.data(), headerSize, 0);
        } while (read < 0 && errno == EINTR);
    }
    ::close(fd);
    if (read < 0) {
        return std::nullopt;
    }
    header.truncate(int(read));
    ReadMoment moment;
    moment.m_device = (std::uint64_t(status.stx_dev_major) << 32) | status.stx_dev_minor;
    moment.m_inode = std::uint64_t(status.stx_ino);
    moment.m_size = std::int64_t(status.stx_size);
    moment.m_modified[0] = std::int64_t(status.stx_mtime.tv_sec);
    moment.m_modified[1] = std::int64_t(status.stx_mtime.tv_nsec);
    moment.m_statusChanged[0] = std::int64_t(status.stx_ctime.tv_sec);
    moment.m_statusChanged[1] = std::int64_t(status.stx_ctime.tv_nsec);
    moment.m_header = std::move(header);
    for (const char* suffix : {"-journal", "-wal"}) {
        struct statx companion {};
        moment.m_companions += suffix;
        moment.m_companions += ::statx(AT_FDCWD, (encoded + suffix).constData(),
                                       AT_SYMLINK_NOFOLLOW | askAgain, STATX_BASIC_STATS, &companion) == 0
                                   ? marksOf(companion)
                                   : QByteArray("none");
        moment.m_companions += ';';
    }
    return moment;
}

} // namespace Tessery
