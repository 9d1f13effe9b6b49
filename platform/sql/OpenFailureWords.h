#pragma once

#include "platform/sql/ErrorWords.h"

#include <QString>
#include <optional>

namespace Platform::Sql {

// Why SQLite could not open the database file at `path`, as the file system tells it
// now: a missing folder, a folder where the file belongs, a file or one SQLite keeps
// beside it (its log, its shared memory, its journal) the user may not read, a folder it
// may not write in, a read-only disk. The reason names the file; what to do follows.
// Looks at the files without opening them; to be asked on the thread that failed, right
// after the failure, never on the main thread.
ErrorWords openFailureWords(const QString& path);
// What keeps the database file at `path` from being read, as the file system tells it
// now: its folder out of reach (missing, closed to the user, on a disk that failed or is
// no longer connected), a folder in its place, it or a file SQLite keeps beside it that
// the user may not read, or the file not there. None when nothing does: what failed was
// not that file. The same conditions as above.
std::optional<ErrorWords> readFailureWords(const QString& path);

} // namespace Platform::Sql
