#pragma once

#include <QString>
#include <memory>

namespace Platform {

// Marks a file as open in this process, for other processes of the same application,
// two ways held with flock() for as long as the document is open: by the file's
// identity (its device and inode), which every path to it (a hard link, a bind mount)
// and every process reaches alike, with a lock file named after them in the user's
// runtime folder; and by a lock file named after the file's real path, in a folder
// every process of the user finds alike, which keeps the name held while a save puts a
// new file in its place. Neither holds a descriptor on the document's own disk, so a
// drive that holds an open document can still be unmounted, and another program's
// flock() of the document itself is no concern of this one. The kernel lets go of both
// when the process ends however it ends, so a crash leaves no document locked out.
class DocumentLock {
public:
    struct Result {
        // Null when another process holds the file, or when neither lock can be kept (the
        // folder cannot be made, the file system cannot lock; logged): opening goes on
        // unlocked rather than not at all, and `problem` says why for the user.
        std::shared_ptr<const DocumentLock> lock;
        bool heldElsewhere = false;
        QString problem;
    };

    // Takes the lock of `path` in `folder` (made, 0700, when missing), and the lock of
    // its identity in identityFolder().
    static Result acquire(const QString& folder, const QString& path);
    // Where the locks of files' identities live: "open-files" in the runtime folder when
    // it is the user's alone, else "open-files-<uid>" in the temporary folder.
    static QString identityFolder();
    // The identity lock file of the file now at `path`; empty when there is none.
    static QString identityLockPath(const QString& path);
    // The lock file of `path` in `folder`: the same for every spelling of the path
    // (symbolic links, relative paths), whether or not the file exists yet.
    static QString lockFilePath(const QString& folder, const QString& path);

    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    const QString& lockFile() const { return m_lockFile; }

    // Holds the file now at `path` in place of the one held so far: a save replaced it.
    // Main thread only, as the document that holds the lock.
    void holdFileAt(const QString& path) const;

private:
    DocumentLock(QString lockFile, int fd, QString identityFile, int identityFd)
        : m_lockFile(std::move(lockFile))
        , m_fd(fd)
        , m_identityFile(std::move(identityFile))
        , m_identityFd(identityFd) {}

    QString m_lockFile;
    // -1 when not held that way.
    int m_fd;
    // The identity's lock follows the file a save puts in place.
    mutable QString m_identityFile;
    mutable int m_identityFd;
};

} // namespace Platform
