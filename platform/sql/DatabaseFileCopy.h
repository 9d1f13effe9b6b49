#pragma once

#include <functional>
#include <stop_token>

namespace Platform::Sql {

class Database;

// Copies `source`'s main database, which a read transaction of `source` holds as one
// moment, into `destination`'s file, as the online backup does, but in runs of 64 KiB
// read and written through SQLite's own open files: the backup reads and writes each
// page on its own, two system calls a page, which for a file of hundreds of MiB cost
// several times the bytes.
//
// Only where the file's bytes are its pages as the connection reads them and as the
// destination's would be: both on SQLite's default file system, neither in
// write-ahead-log mode (the source's last commits may be in its log), of one page size,
// reserve and text encoding, `source` in a read transaction and `destination` in none.
// Returns false, having written nothing, anywhere else; the backup copies those.
//
// As the backup does, the copy's header counts a change and a schema change past the
// destination's, so that `destination` reads the copy afresh, not the pages and schema
// it had. The pages go in parts of 8 MiB, each told to `copied` as the fraction of the
// pages copied so far; once a stop is requested through `stop` the copy ends between two
// with SQLITE_INTERRUPT. A copy that fails or stops leaves the destination empty.
// Throws DatabaseError naming the file that failed.
bool copyDatabaseFile(Database& source, Database& destination, const std::stop_token& stop = {},
                      const std::function<void(double)>& copied = {});

} // namespace Platform::Sql
