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

QByteArray marksOf(const struct stat& status) {
    return QByteArray::number(qulonglong(status.st_dev)) + ':' +
           QByteArray::number(qulonglong(status.st_ino)) + ':' +
           QByteArray::number(qlonglong(status.st_size)) + ':' +
           QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(status.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_ctim.tv_nsec));
}

} // namespace

std::optional<ReadMoment> ReadMoment::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // The header is read through the descriptor whose status is taken, so both are of one
    // file even while another program puts a new one in its place. This process holds no
    // SQLite lock on the file as it is marked: closing a descriptor of it would let go of
    // every lock the process has on it.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    QByteArray header(headerSize, '\0');
    ssize_t read = -1;
    if (::fstat(fd, &status) == 0) {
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
    moment.m_device = std::uint64_t(status.st_dev);
    moment.m_inode = std::uint64_t(status.st_ino);
    moment.m_size = std::int64_t(status.st_size);
    moment.m_modified[0] = std::int64_t(status.st_mtim.tv_sec);
    moment.m_modified[1] = std::int64_t(status.st_mtim.tv_nsec);
    moment.m_statusChanged[0] = std::int64_t(status.st_ctim.tv_sec);
    moment.m_statusChanged[1] = std::int64_t(status.st_ctim.tv_nsec);
    moment.m_header = std::move(header);
    for (const char* suffix : {"-journal", "-wal"}) {
        struct stat companion {};
        moment.m_companions += suffix;
        moment.m_companions += ::lstat((encoded + suffix).constData(), &companion) == 0 ? marksOf(companion)
                                                                                        : QByteArray("none");
        moment.m_companions += ';';
    }
    return moment;
}

} // namespace Tessery
