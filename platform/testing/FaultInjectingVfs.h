#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace Testing {

// A disk beneath SQLite that fails when a test says so, as LevelDB's SpecialEnv fails
// the writes and syncs of its files: SQLite's default file system, wrapped, registered
// under `name` for as long as this object lives. Only the connections that name it go
// through it (a document's environment names it for its database queues); every other
// connection of the process keeps the default. Faults are armed from any thread and fail
// the connections' own threads.
//
// Make it before the first connection it should see, and let it go after the last one
// closed. One at a time.
class FaultInjectingVfs {
public:
    // What a fault fails.
    enum class Operation {
        // Any write of a file: its pages, its journal or write-ahead log.
        write,
        // Any sync of a file to the disk.
        sync,
        // The write that commits a transaction to the write-ahead log (the header of the
        // frame that marks it committed); the pages before it are written. A rollback
        // journal has no such write: its commit fails at the journal's sync.
        commit,
    };
    static constexpr const char* name = "tessery-faults";

    // Whether connections that name no file system go through it too: as the default, it
    // is the disk that the work done only on SQLite's default file system sees.
    enum class Standing { named, theDefault };

    // Without `sharedMemory` its files offer none, as some network file systems: SQLite
    // keeps a rollback journal where it would keep a write-ahead log.
    explicit FaultInjectingVfs(bool sharedMemory = true, Standing standing = Standing::named);
    // Unregisters the file system.
    ~FaultInjectingVfs();
    FaultInjectingVfs(const FaultInjectingVfs&) = delete;
    FaultInjectingVfs& operator=(const FaultInjectingVfs&) = delete;

    // Fails the next `count` operations of the kind with `code` (SQLITE_FULL as a full
    // disk gives, SQLITE_IOERR_WRITE or SQLITE_IOERR_FSYNC as a failing one), each
    // failing with nothing done; `untilHealed` fails every one until heal().
    static constexpr int untilHealed = -1;
    void fail(Operation operation, int code, int count = 1);
    // Only files whose path starts with `prefix` fail: a document with its journal and
    // its write-ahead log, not the temporary files of its readers. Every file when empty.
    void onlyFilesStartingWith(const QString& prefix);
    // Runs `action` once, on the reading connection's thread, before the first read of the
    // file at `path` (as SQLite names it: not its journal or log) at or past `offset`: a
    // moment inside a read, for a test to have another program change the file then.
    void beforeReadingPast(const QString& path, std::int64_t offset, std::function<void()> action);
    // Runs `action` with the offset before every read of the file at `path` (as above),
    // on the reading connection's thread, until another action (or none) is set: a test
    // that has another program change the file during each of several reads.
    void beforeEachRead(const QString& path, std::function<void(std::int64_t offset)> action);
    // The disk works again: the faults not yet used are dropped.
    void heal();

    // How many operations of the kind a fault failed.
    int fired(Operation operation) const;
    // How many operations of the kind the files that may fail were asked for, failed or not.
    int seen(Operation operation) const;

private:
    // The file system and its faults, kept by every file open through it.
    struct State;
    struct File;
    std::shared_ptr<State> m_state;
};

} // namespace Testing
