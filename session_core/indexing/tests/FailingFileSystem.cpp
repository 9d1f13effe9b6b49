/*
 * Stands in for the disk walk with chosen items failing. Both overrides look up the folder plus
 * item name in the failure table. On a hit they set errno to the stored code and return -1 without
 * touching the disk; otherwise they defer to WalkFileSystem.
 */
#include "session_core/indexing/tests/FailingFileSystem.h"

#include <cerrno>

namespace IndexingTesting {

int FailingFileSystem::openFolder(int parent, const QString& folder, const char* name) const {
    if (const int code = failure(folder, name)) {
        errno = code;
        return -1;
    }
    return WalkFileSystem::openFolder(parent, folder, name);
}

int FailingFileSystem::status(int parent, const QString& folder, const char* name,
                              struct stat& result) const {
    if (const int code = failure(folder, name)) {
        errno = code;
        return -1;
    }
    return WalkFileSystem::status(parent, folder, name, result);
}

int FailingFileSystem::failure(const QString& folder, const char* name) const {
    // The key is folder and name concatenated with no separator added. An absent key gives 0,
    // which both callers treat as no failure.
    return m_failures.value(folder + QString::fromUtf8(name), 0);
}

} // namespace IndexingTesting
