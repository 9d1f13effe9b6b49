#pragma once

#include "platform/documents/FileWrapper.h"

#include <QString>

namespace Platform {

// Writes `wrapper` to a new temporary file in the destination's folder and renames it
// over `destination` only when the write succeeded, so a failed save leaves the
// previous file whole. The new file takes the permissions of the file it replaces, and
// none of the SQLite journals (-wal, -shm, -journal) that stood beside it.
// Throws DocumentError, or the wrapper's own error; the temporary file is removed.
// Temporary files of an earlier save to the same destination that was killed part way
// (and their SQLite companions) are removed first.
void saveSafely(const FileWrapper& wrapper, const QString& destination);

} // namespace Platform
