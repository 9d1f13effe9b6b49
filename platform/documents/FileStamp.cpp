/*
 * Builds a FileStamp from one stat() of the file and one of each companion, turning each companion
 * that holds bytes into a text record, so that sameVersion() and == compare all companions as one
 * byte string.
 */
#include "platform/documents/FileStamp.h"

#include <QFile>
#include <sys/stat.h>

namespace Platform {

std::optional<FileStamp> FileStamp::of(const QString& path, const QStringList& companionSuffixes) {
    struct stat info {};
    // Any failure, not only a missing file, gives no stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    FileStamp stamp{std::uint64_t(info.st_dev),         std::uint64_t(info.st_ino),
                    std::int64_t(info.st_size),         std::int64_t(info.st_mtim.tv_sec),
                    std::int64_t(info.st_mtim.tv_nsec), {}};
    for (const QString& suffix : companionSuffixes) {
        struct stat companion {};
        // An empty companion counts as absent, so a log that is missing and one that holds nothing
        // give the same stamp.
        if (::stat(QFile::encodeName(path + suffix).constData(), &companion) != 0 || companion.st_size == 0) {
            continue;
        }
        // One record per companion, "suffix:inode:size:seconds.nanoseconds;", as
        // "-wal:12:4096:100.5;".
        stamp.companions += suffix.toUtf8() + ':' + QByteArray::number(qulonglong(companion.st_ino)) + ':' +
                            QByteArray::number(qlonglong(companion.st_size)) + ':' +
                            QByteArray::number(qlonglong(companion.st_mtim.tv_sec)) + '.' +
                            QByteArray::number(qlonglong(companion.st_mtim.tv_nsec)) + ';';
    }
    return stamp;
}

} // namespace Platform
