#pragma once

#include "platform/sql/ErrorWords.h"

#include <QString>

namespace Platform::Sql {

// The folder SQLite makes its temporary files in (a large sort's, a statement's journal),
// as it chooses one for each: the folder set for it in the process, else SQLITE_TMPDIR,
// TMPDIR, /var/tmp, /usr/tmp, /tmp and the current folder, the first that is a folder
// this process may write in. Empty when none is.
QString temporaryFolder();

// Why SQLite could not make a temporary file, as the file system tells it now: the disk
// of the folder it makes them in is full, or that folder refused it. The reason names the
// folder; what to do follows. To be asked right after the failure, never on the main
// thread.
ErrorWords temporaryFileWords();

} // namespace Platform::Sql
