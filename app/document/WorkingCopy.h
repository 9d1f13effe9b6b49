#pragma once

#include "platform/concurrency/ThreadRole.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace Tessery {

// The private copy of a user's document that an open document works on. Each open
// gets a file of its own, named after the document identifier plus a unique part, so
// a copied document (same identifier) opened beside its original never shares or
// overwrites a copy. The file goes when the last holder lets go of it.
//
// Copies are as large as the documents and are written all the time, so they live on
// disk, in the user's cache folder; the user's temporary folders (the runtime folder
// is usually a small RAM disk) serve only when the cache folder cannot be written.
// Each copy has a lock file beside it ("<copy>.lock") that its process holds locked
// for the copy's life: a copy whose lock nobody holds was left by a process that
// crashed or was killed, and removeAbandoned() takes it away.
class WorkingCopy {
public:
    // The folders copies may live in, in order of preference: "photo.vantmere.Tessery"
    // in the cache folder, then in each of the user's temporary folders.
    static QStringList candidateFolders();

    // The first candidate that is the user's alone and can be written, made (0700)
    // when missing. Throws TessExtensions::PrivateFolderError naming each folder
    // tried and why it cannot be used.
    static QString folder();

    // Whether `folder` is one of the candidate folders: a document saved there sits
    // among copies, in a folder cache cleaners empty.
    static bool isCopyFolder(const QString& folder);

    // Removes, from every candidate folder, the copies (with their journals) that no
    // running process holds. Only names a copy gets are touched: other files there are
    // the user's. Returns how many went. Walks folders, so never on main.
    static int removeAbandoned() EXCLUDES(Platform::mainThread);

    // Whether another program has the database at `path` open in write-ahead-log mode:
    // each of its connections holds a lock on the shared-memory file beside it.
    static bool isHeldByAnotherProgram(const QString& path);
    // A new, empty working copy named "<name>-XXXXXX.<extension>": for a document never
    // saved, a file rather than RAM, so that read connections can work beside the
    // writer; for an opened one, the file its rows are imported into. Throws
    // TessExtensions::PrivateFolderError when no folder or file can be made.
    static std::shared_ptr<const WorkingCopy> makeEmpty(const QString& name, const QString& extension);

    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    const QString& path() const { return m_path; }

private:
    WorkingCopy(QString path, int lockFd)
        : m_path(std::move(path))
        , m_lockFd(lockFd) {}
    static std::shared_ptr<const WorkingCopy> reserve(const QString& name, const QString& extension);

    QString m_path;
    // Held locked (flock) until the copy is gone.
    int m_lockFd;
};

} // namespace Tessery
