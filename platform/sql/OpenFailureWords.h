#pragma once

#include "platform/sql/ErrorWords.h"

#include <QString>

namespace Platform::Sql {

// Why SQLite could not open the database file at `path`, as the file system tells it
// now: a missing folder, a folder where the file belongs, a file or one SQLite keeps
// beside it (its log, its shared memory, its journal) the user may not read, a folder it
// may not write in, a read-only disk. The reason names the file; what to do follows.
// Looks at the files without opening them; to be asked on the thread that failed, right
// after the failure, never on the main thread.
ErrorWords openFailureWords(const QString& path);

} // namespace Platform::Sql
