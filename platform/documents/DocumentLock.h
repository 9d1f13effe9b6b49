#pragma once

#include <QString>
#include <memory>

namespace Platform {

// Marks a file as open in this process, for other processes of the same application,
// three ways, held for as long as the document is open: by the file's identity (its
// device, inode and, where the file system keeps it, birth time, which every path to it
// (a hard link, a bind mount) and every process reaches alike), claimed as a name in
// the kernel's abstract socket namespace, which every process of the machine shares
// whatever its runtime and cache folders, or none; the same identity held with flock()
// in a lock file in the user's runtime folder; and a lock file named after the file's
// real path, in a folder every process of the user finds alike, which keeps the name
// held while a save puts a new file in its place. None holds a descriptor on the
// document's own disk, so a drive that holds an open document can still be unmounted,
// and another program's flock() of the document itself is no concern of this one. The
// kernel lets go of all of them when the process ends however it ends, so a crash
// leaves no document locked out.
//
// What it does not cover:
// - processes on other machines reaching the file over a network disk: only the
//   document's own disk is shared with them, and anything kept there (a held
//   descriptor, a lock file beside the document) would keep the drive busy or leave a
//   file of ours in the user's folder after a crash;
// - a process in another network namespace (a sandbox without network) sees only the
//   lock files: with another runtime folder and another cache folder too, it sees none;
// - on a file system that keeps no birth time (NFS among others), a new file made in
//   the inode of a deleted file that a document still has open reads as that document's;
// - the moment between a save's rename and the claim of the new file, where only
//   processes with the same cache folder see the name held;
// - a save replaces the file by a rename (a failed save never leaves it half written),
//   so a hard link keeps the previous version under its other name: from then on the
//   two names are two files, each held apart.
class DocumentLock {
public:
    struct Result {
        // Null when another process holds the file, or when no lock can be kept (the
        // folder cannot be made, the file system cannot lock; logged): opening goes on
        // unlocked rather than not at all, and `problem` says why for the user: what is
        // wrong with the folder, in plain words starting in lower case.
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
    // What tells the file now at `path` from every other: its device and inode, and where
    // its file system keeps it, the moment the inode was made; empty when no regular file
    // is there.
    static QString identity(const QString& path);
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
    DocumentLock(QString lockFile, int fd, QString identityFile, int identityFd, QString identity,
                 int claimFd)
        : m_lockFile(std::move(lockFile))
        , m_fd(fd)
        , m_identityFile(std::move(identityFile))
        , m_identityFd(identityFd)
        , m_identity(std::move(identity))
        , m_claimFd(claimFd) {}

    QString m_lockFile;
    // -1 when not held that way.
    int m_fd;
    // The identity's lock follows the file a save puts in place.
    mutable QString m_identityFile;
    mutable int m_identityFd;
    // The identity claimed in the abstract socket namespace, and its socket (-1 when not
    // claimed).
    mutable QString m_identity;
    mutable int m_claimFd;
};

} // namespace Platform
