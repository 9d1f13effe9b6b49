#pragma once

#include <QString>
#include <memory>

namespace Platform {

// Marks a file as open in this process, for other processes of the same application:
// a lock file, named after the file's real path, in a folder every process of the
// user finds alike, held with flock() for as long as the document is open. The
// kernel lets go of it when the process ends however it ends, so a crash leaves no
// document locked out. Keyed by path, not by inode: a save replaces the file.
class DocumentLock {
public:
    struct Result {
        // Null when another process holds the file, or when no lock can be kept (the
        // folder cannot be made, the file system cannot lock; logged): opening goes on
        // unlocked rather than not at all.
        std::shared_ptr<const DocumentLock> lock;
        bool heldElsewhere = false;
    };

    // Takes the lock of `path` in `folder` (made, 0700, when missing).
    static Result acquire(const QString& folder, const QString& path);
    // The lock file of `path` in `folder`: the same for every spelling of the path
    // (symbolic links, relative paths), whether or not the file exists yet.
    static QString lockFilePath(const QString& folder, const QString& path);

    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    const QString& lockFile() const { return m_lockFile; }

private:
    DocumentLock(QString lockFile, int fd)
        : m_lockFile(std::move(lockFile))
        , m_fd(fd) {}

    QString m_lockFile;
    int m_fd;
};

} // namespace Platform
