#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace Platform {

// What tells one version of a file from the next without reading it: the inode it
// lives in (a safe save makes a new one), its size and its modification time to the
// nanosecond. Another program that writes the file changes at least one of them.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    // The same of each companion file that holds something, in the order asked for.
    QByteArray companions;

    // The stamp of the file at `path` (symbolic links followed), with those of the
    // files beside it named by `path` and each of `companionSuffixes` (an empty one
    // counts as none); none when there is no such file.
    static std::optional<FileStamp> of(const QString& path, const QStringList& companionSuffixes = {});

    // The same version of the same file, whatever device number its disk has now (a disk
    // connected again may get another).
    bool sameVersion(const FileStamp& other) const {
        return inode == other.inode && size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds && companions == other.companions;
    }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace Platform
