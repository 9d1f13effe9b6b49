#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

struct sqlite3;

namespace Tessery {

// The wait of one open for a moment between another program's commits, for as long as a
// user waits for a file to open: a few seconds in all, however often it waits. A program
// that commits one change after another holds the file locked nearly all the time,
// leaving it free for instants between commits; SQLite's own wait looks again after ever
// longer sleeps and misses them, so the wait here looks again at once, giving way to
// other threads between looks. It ends early when the thread's work is stopped
// (Platform::currentStopToken).
class BetweenCommits {
public:
    // How long an open waits in all.
    static constexpr std::chrono::milliseconds patience{5000};

    // A read transaction on a database file, open until destroyed.
    class Hold {
    public:
        explicit Hold(sqlite3* db)
            : m_db(db) {}
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        sqlite3* m_db;
    };

    // SQLite's shared lock on the database at `uri` (a "file:" URI opened read-only,
    // through the SQLite file system `vfs`, SQLite's default when empty), taken in a
    // moment between another program's commits and held until the hold goes: every
    // connection of this process that reads the file meanwhile shares it, waiting for
    // nothing, and reads the moment it was taken in, while the other program's commits
    // wait. Throws Platform::Sql::DatabaseError as a connection opening the file does,
    // SQLITE_BUSY once the patience is spent. Closing any other descriptor of the file in
    // this process meanwhile would let go of the lock.
    std::unique_ptr<Hold> hold(const QString& uri, const QString& vfs);
    // Waits `pause` before a read is made again; false, without waiting, when the
    // patience is spent or the work was stopped.
    bool pause(std::chrono::milliseconds pause);

private:
    static int onBusy(void* wait, int count);
    bool waitAMoment(std::chrono::microseconds moment);

    // Added to by each wait, read before the next.
    std::atomic<std::int64_t> m_waitedMicroseconds{0};
};

} // namespace Tessery
