#pragma once

#include <QString>
#include <functional>

namespace Platform::Sql {

class Database;

// How the connection of a DatabaseQueue opens.
struct Configuration {
    // Foreign-key enforcement, so that ON DELETE CASCADE clauses act.
    bool foreignKeysEnabled = true;
    // Opens the file read-only.
    bool readonly = false;
    // ATTACH takes "file:" URIs with their parameters (mode=ro, immutable=1); the path
    // the connection opens stays a plain path.
    bool attachesUris = false;
    // The SQLite file system (VFS) the connection's files go through, by its registered
    // name: SQLite's default when empty. Every connection the queue opens on the file
    // takes it, its readers and the copies it saves included.
    QString vfs;
    // How long a statement waits for another process's lock, in milliseconds.
    int busyTimeoutMs = 5000;
    // Names the queue's thread (for debugging).
    QString label;
    // Runs once as the connection opens, before any statement of the caller; a
    // throw fails the opening.
    std::function<void(Database&)> prepareDatabase;
    // When set, receives the SQL of each statement as it runs.
    std::function<void(const QString&)> trace;
    // For a database file: this many read-only connections beside the writer, with the
    // file in WAL mode, so that reads of observations and snapshots never wait for a
    // write (see ReaderPool). None for a database in RAM.
    int readerCount = 0;
    // Runs once as each read connection opens (functions the reads call).
    std::function<void(Database&)> prepareReader;
};

} // namespace Platform::Sql
