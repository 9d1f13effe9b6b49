/*
 * Wraps SQLite's default file system in one that forwards every call, failing writes, syncs and
 * write-ahead-log commits while a fault is armed, and running a test's hooks before reads. The
 * constructor fills a sqlite3_vfs held in a heap State and registers it. File::open puts an Open
 * header ahead of the wrapped file's object in the block SQLite allocates, and each header keeps a
 * shared_ptr to State, so the State lives on while files stay open after the object is gone.
 * Writes and syncs ask State::failure whether an armed fault takes them. Reads first take any
 * one-shot action and per-read watch. The test-facing methods arm, filter, heal and count under
 * the State's one mutex.
 */
#include "platform/testing/FaultInjectingVfs.h"

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <utility>

namespace Testing {

namespace {

// One at a time: the name is the process's.
std::atomic<bool> alive{false};

// A write-ahead log starts with a 32-byte header; each frame with a 24-byte header of
// its own, written apart from its page, whose second word is the database's size in
// pages after a commit, and zero in every frame but the one that commits.
constexpr int walHeader = 32;
constexpr int frameHeader = 24;

// Only a write of exactly 24 bytes at or past offset 32 can be a frame header. The log's own
// 32-byte header at offset 0, and page bodies (never 24 bytes long), return false.
bool commitsTransaction(const void* data, int amount, sqlite3_int64 offset) {
    if (amount != frameHeader || offset < walHeader) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // ORing bytes 4 to 7 tests the second word for nonzero in either byte order. Bytes 00 00 00 05
    // mark a commit; four zeros mark an ordinary frame.
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

// Maps write to 0, sync to 1 and commit to 2, the slots of the three-element arrays below.
std::size_t index(FaultInjectingVfs::Operation operation) {
    return static_cast<std::size_t>(operation);
}

} // namespace

// pAppData of the vfs points back here. enable_shared_from_this lets open hand each file an owning
// pointer, which needs the State made by make_shared, as the constructor does.
struct FaultInjectingVfs::State : std::enable_shared_from_this<State> {
    // SQLite holds this struct by address while it is registered, so the State is never moved.
    sqlite3_vfs vfs{};
    // The default file system found at construction, before this one may become the default
    // itself.
    sqlite3_vfs* wrapped = nullptr;
    bool sharedMemory = true;
    Platform::Mutex mutex;
    // code is what the operation returns. left counts failures still to come: 0 is disarmed, and
    // untilHealed (negative) is never decremented.
    struct Armed {
        int code = 0;
        int left = 0;
    };
    std::array<Armed, 3> armed GUARDED_BY(mutex){};
    // fired counts the failures returned. seen counts the operations that passed the prefix
    // filter, failed or not.
    std::array<int, 3> fired GUARDED_BY(mutex){};
    std::array<int, 3> seen GUARDED_BY(mutex){};
    // Compared as raw bytes against the start of SQLite's path. When empty, every file passes,
    // temporary ones included.
    QByteArray prefix GUARDED_BY(mutex);
    // A one-shot action: emptied once taken, so it runs for a single read.
    struct ReadAction {
        QByteArray path;
        sqlite3_int64 offset = 0;
        std::function<void()> action;
    };
    ReadAction readAction GUARDED_BY(mutex);
    QByteArray watchedPath GUARDED_BY(mutex);
    std::function<void(std::int64_t)> readWatch GUARDED_BY(mutex);

    // The code an operation on the file at `path` fails with, or SQLITE_OK when it is
    // done; a commit is also a write.
    int failure(Operation operation, const char* path) EXCLUDES(mutex);
    // The action to run before a read of the file at `path` at `offset`, once; none mostly.
    std::function<void()> takeReadAction(const char* path, sqlite3_int64 offset) EXCLUDES(mutex);
    // What watches each read of the file at `path`; none mostly.
    std::function<void(std::int64_t)> readWatchOf(const char* path) EXCLUDES(mutex);
};

// The wrapping file system's calls: each file's reach the wrapped file, the rest the
// wrapped file system.
struct FaultInjectingVfs::File {
    // A file of this file system, followed in the same block by the wrapped file's own
    // object, which SQLite sized through szOsFile.
    struct Open {
        // Must stay first: SQLite reads pMethods through the same pointer that of() reinterprets
        // as an Open.
        sqlite3_file base;
        std::shared_ptr<State> state;
        // SQLite keeps the name until the file is closed; none for a temporary file.
        const char* path;
        // Set from SQLITE_OPEN_WAL at open; only such files have their writes classed as commits.
        bool writeAheadLog;
    };
    // sizeof(Open) rounded up to max_align_t's alignment, so the wrapped object is aligned. With a
    // size of 40 and an alignment of 16: (40 + 15) & ~15 = 48.
    static constexpr std::size_t wrappedOffset =
        (sizeof(Open) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

    static Open* of(sqlite3_file* file) { return reinterpret_cast<Open*>(file); }
    static sqlite3_file* wrapped(sqlite3_file* file) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + wrappedOffset);
    }
    // Valid only after the wrapped xOpen gave the file methods, which open checks before
    // installing ours.
    static const sqlite3_io_methods& methods(sqlite3_file* file) { return *wrapped(file)->pMethods; }

    // SQLite allocates szOsFile bytes, that is wrappedOffset plus the wrapped system's size. The
    // wrapped file is opened into the tail, and its pMethods is cleared first, so a null
    // afterwards shows it gave none.
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        State& state = *static_cast<State*>(vfs->pAppData);
        sqlite3_file* inner = wrapped(file);
        inner->pMethods = nullptr;
        const int result = state.wrapped->xOpen(state.wrapped, name, inner, flags, outFlags);
        // A file the wrapped system gave methods is closed through them, opened or not.
        if (inner->pMethods == nullptr) {
            // With null methods, SQLite does not call xClose, so no Open is built that would need
            // destroying.
            file->pMethods = nullptr;
            return result;
        }
        // Kept until the file is closed, and the file system with it.
        new (file) Open{{}, state.shared_from_this(), name, (flags & SQLITE_OPEN_WAL) != 0};
        // The first version of the methods has no shared memory.
        file->pMethods = &table(state.sharedMemory ? inner->pMethods->iVersion : 1);
        // The wrapped result is passed on even when it is an error, since the file still has
        // methods and will be closed through close().
        return result;
    }

    // Three tables, built once on first use, for versions 1 to 3. Shared-memory calls are filled
    // from version 2, fetch and unfetch from 3. A file at version 3 gets every call.
    static const sqlite3_io_methods& table(int version) {
        static const std::array<sqlite3_io_methods, 3> tables = [] {
            std::array<sqlite3_io_methods, 3> made{};
            for (int version = 1; version <= 3; ++version) {
                sqlite3_io_methods& methods = made.at(static_cast<std::size_t>(version - 1));
                methods = {version,
                           &close,
                           &read,
                           &write,
                           &truncate,
                           &sync,
                           &fileSize,
                           &lock,
                           &unlock,
                           &checkReservedLock,
                           &fileControl,
                           &sectorSize,
                           &deviceCharacteristics,
                           version >= 2 ? &shmMap : nullptr,
                           version >= 2 ? &shmLock : nullptr,
                           version >= 2 ? &shmBarrier : nullptr,
                           version >= 2 ? &shmUnmap : nullptr,
                           version >= 3 ? &fetch : nullptr,
                           version >= 3 ? &unfetch : nullptr};
            }
            return made;
        }();
        // A version above 3 gets the third table; one below 1 gets the first.
        return tables.at(static_cast<std::size_t>(std::clamp(version, 1, 3) - 1));
    }

    // The wrapped file is closed before the header is destroyed. Destroying it drops the file's
    // share of the State, which may be the last one.
    static int close(sqlite3_file* file) {
        const int result = methods(file).xClose(wrapped(file));
        of(file)->~Open();
        return result;
    }
    // Reads are never failed. A one-shot action runs before the watch, and each is copied out
    // under the lock and run after it is released.
    static int read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
        // Run with no lock of ours held: it may open connections through this file system.
        if (const std::function<void()> action = of(file)->state->takeReadAction(of(file)->path, offset)) {
            action();
        }
        if (const std::function<void(std::int64_t)> watch = of(file)->state->readWatchOf(of(file)->path)) {
            watch(offset);
        }
        return methods(file).xRead(wrapped(file), data, amount, offset);
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        const Open* own = of(file);
        // A commit frame header checks the commit fault and then the write fault. Every other
        // write checks only the write fault.
        const Operation operation = own->writeAheadLog && commitsTransaction(data, amount, offset)
                                        ? Operation::commit
                                        : Operation::write;
        // A fault returns its code without calling the wrapped write, so nothing reaches the disk.
        if (const int code = own->state->failure(operation, own->path); code != SQLITE_OK) {
            return code;
        }
        return methods(file).xWrite(wrapped(file), data, amount, offset);
    }
    // Truncation, size, locking and file controls forward unchanged; only write and sync can fail.
    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        return methods(file).xTruncate(wrapped(file), size);
    }
    static int sync(sqlite3_file* file, int flags) {
        const Open* own = of(file);
        if (const int code = own->state->failure(Operation::sync, own->path); code != SQLITE_OK) {
            return code;
        }
        return methods(file).xSync(wrapped(file), flags);
    }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
        return methods(file).xFileSize(wrapped(file), size);
    }
    static int lock(sqlite3_file* file, int level) { return methods(file).xLock(wrapped(file), level); }
    static int unlock(sqlite3_file* file, int level) { return methods(file).xUnlock(wrapped(file), level); }
    static int checkReservedLock(sqlite3_file* file, int* reserved) {
        return methods(file).xCheckReservedLock(wrapped(file), reserved);
    }
    static int fileControl(sqlite3_file* file, int operation, void* argument) {
        return methods(file).xFileControl(wrapped(file), operation, argument);
    }
    static int sectorSize(sqlite3_file* file) { return methods(file).xSectorSize(wrapped(file)); }
    static int deviceCharacteristics(sqlite3_file* file) {
        return methods(file).xDeviceCharacteristics(wrapped(file));
    }
    // Reached only through the version 2 and 3 tables, which open offers only when shared memory
    // is allowed.
    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
        return methods(file).xShmMap(wrapped(file), region, size, extend, memory);
    }
    static int shmLock(sqlite3_file* file, int offset, int count, int flags) {
        return methods(file).xShmLock(wrapped(file), offset, count, flags);
    }
    static void shmBarrier(sqlite3_file* file) { methods(file).xShmBarrier(wrapped(file)); }
    static int shmUnmap(sqlite3_file* file, int deleteFlag) {
        return methods(file).xShmUnmap(wrapped(file), deleteFlag);
    }
    // Pages handed out here bypass read() and so reach neither read hook.
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
        return methods(file).xFetch(wrapped(file), offset, amount, pointer);
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
        return methods(file).xUnfetch(wrapped(file), offset, pointer);
    }

    // The file system's own calls go to the wrapped one.
    static sqlite3_vfs* inner(sqlite3_vfs* vfs) { return static_cast<State*>(vfs->pAppData)->wrapped; }
    // Each call passes the wrapped system as its own first argument, so it sees its own pAppData
    // rather than this State.
    static int remove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
        return inner(vfs)->xDelete(inner(vfs), name, syncFolder);
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
        return inner(vfs)->xAccess(inner(vfs), name, flags, result);
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        return inner(vfs)->xFullPathname(inner(vfs), name, size, out);
    }
    static void* dlOpen(sqlite3_vfs* vfs, const char* name) { return inner(vfs)->xDlOpen(inner(vfs), name); }
    static void dlError(sqlite3_vfs* vfs, int size, char* message) {
        inner(vfs)->xDlError(inner(vfs), size, message);
    }
    // Returns a function pointer, as xDlSym's type requires.
    static void (*dlSym(sqlite3_vfs* vfs, void* library, const char* symbol))() {
        return inner(vfs)->xDlSym(inner(vfs), library, symbol);
    }
    static void dlClose(sqlite3_vfs* vfs, void* library) { inner(vfs)->xDlClose(inner(vfs), library); }
    static int randomness(sqlite3_vfs* vfs, int size, char* out) {
        return inner(vfs)->xRandomness(inner(vfs), size, out);
    }
    static int sleep(sqlite3_vfs* vfs, int microseconds) {
        return inner(vfs)->xSleep(inner(vfs), microseconds);
    }
    static int currentTime(sqlite3_vfs* vfs, double* now) {
        return inner(vfs)->xCurrentTime(inner(vfs), now);
    }
    static int lastError(sqlite3_vfs* vfs, int size, char* message) {
        return inner(vfs)->xGetLastError(inner(vfs), size, message);
    }
    // Installed only when the version is at least 2, so the wrapped pointer called here is one the
    // wrapped system declares.
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
        return inner(vfs)->xCurrentTimeInt64(inner(vfs), now);
    }
    // Installed, with the two below, only at version 3.
    static int setSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
        return inner(vfs)->xSetSystemCall(inner(vfs), name, call);
    }
    static sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* name) {
        return inner(vfs)->xGetSystemCall(inner(vfs), name);
    }
    static const char* nextSystemCall(sqlite3_vfs* vfs, const char* name) {
        return inner(vfs)->xNextSystemCall(inner(vfs), name);
    }
};

// Only one may exist at a time; `alive` is set here and cleared by the destructor. The version is
// capped at 3. For a wrapped system at version 3, this one is version 3, and each file block holds
// wrappedOffset plus the wrapped system's szOsFile bytes.
FaultInjectingVfs::FaultInjectingVfs(bool sharedMemory, Standing standing)
    : m_state(std::make_shared<State>()) {
    [[maybe_unused]] const bool first = !alive.exchange(true);
    assert(first && "one fault-injecting file system at a time");
    State& state = *m_state;
    state.wrapped = sqlite3_vfs_find(nullptr);
    assert(state.wrapped != nullptr);
    state.sharedMemory = sharedMemory;
    const int version = std::min(state.wrapped->iVersion, 3);
    sqlite3_vfs& vfs = state.vfs;
    vfs.iVersion = version;
    vfs.szOsFile = static_cast<int>(File::wrappedOffset) + state.wrapped->szOsFile;
    vfs.mxPathname = state.wrapped->mxPathname;
    vfs.zName = name;
    // The address stays valid because the State lives on the heap for the object's life and past
    // it.
    vfs.pAppData = &state;
    vfs.xOpen = &File::open;
    vfs.xDelete = &File::remove;
    vfs.xAccess = &File::access;
    vfs.xFullPathname = &File::fullPathname;
    vfs.xDlOpen = &File::dlOpen;
    vfs.xDlError = &File::dlError;
    vfs.xDlSym = &File::dlSym;
    vfs.xDlClose = &File::dlClose;
    vfs.xRandomness = &File::randomness;
    vfs.xSleep = &File::sleep;
    vfs.xCurrentTime = &File::currentTime;
    vfs.xGetLastError = &File::lastError;
    if (version >= 2) {
        vfs.xCurrentTimeInt64 = &File::currentTimeInt64;
    }
    if (version >= 3) {
        vfs.xSetSystemCall = &File::setSystemCall;
        vfs.xGetSystemCall = &File::getSystemCall;
        vfs.xNextSystemCall = &File::nextSystemCall;
    }
    // With makeDflt set to 1, connections that name no file system open through this one.
    sqlite3_vfs_register(&vfs, standing == Standing::theDefault ? 1 : 0);
}

// Unregistering first keeps new connections from finding it. heal() then disarms faults for files
// still open, which keep the State alive. Clearing alive lets another one be made.
FaultInjectingVfs::~FaultInjectingVfs() {
    sqlite3_vfs_unregister(&m_state->vfs);
    heal();
    alive = false;
}

// Replaces any earlier arming of that kind. The counts of fired and seen operations are left as
// they are.
void FaultInjectingVfs::fail(Operation operation, int code, int count) {
    assert(code != SQLITE_OK && (count > 0 || count == untilHealed));
    const Platform::MutexLocker lock(m_state->mutex);
    m_state->armed.at(index(operation)) = {code, count};
}

// Stored as UTF-8 to match the bytes SQLite passes as the path.
void FaultInjectingVfs::onlyFilesStartingWith(const QString& prefix) {
    const Platform::MutexLocker lock(m_state->mutex);
    m_state->prefix = prefix.toUtf8();
}

// Replaces any action not yet run.
void FaultInjectingVfs::beforeReadingPast(const QString& path, std::int64_t offset,
                                          std::function<void()> action) {
    const Platform::MutexLocker lock(m_state->mutex);
    m_state->readAction = {path.toUtf8(), offset, std::move(action)};
}

// The path must match exactly, and the offset must be at or past the stored one. With 4096 set, a
// read at 0 leaves the action, and a read at 4096 or 8192 takes it. std::exchange empties it under
// the lock, so only one of several reading threads gets it. Temporary files, which have a null
// path, never match.
std::function<void()> FaultInjectingVfs::State::takeReadAction(const char* path, sqlite3_int64 offset) {
    const Platform::MutexLocker lock(mutex);
    if (!readAction.action || path == nullptr || offset < readAction.offset ||
        std::strcmp(readAction.path.constData(), path) != 0) {
        return {};
    }
    return std::exchange(readAction, {}).action;
}

void FaultInjectingVfs::beforeEachRead(const QString& path, std::function<void(std::int64_t)> action) {
    const Platform::MutexLocker lock(m_state->mutex);
    m_state->watchedPath = path.toUtf8();
    m_state->readWatch = std::move(action);
}

// Returns a copy, so the caller runs it with the lock released while a test may replace it.
std::function<void(std::int64_t)> FaultInjectingVfs::State::readWatchOf(const char* path) {
    const Platform::MutexLocker lock(mutex);
    if (!readWatch || path == nullptr || std::strcmp(watchedPath.constData(), path) != 0) {
        return {};
    }
    return readWatch;
}

// Only the armed faults are cleared; fired and seen keep counting.
void FaultInjectingVfs::heal() {
    const Platform::MutexLocker lock(m_state->mutex);
    m_state->armed = {};
}

int FaultInjectingVfs::fired(Operation operation) const {
    const Platform::MutexLocker lock(m_state->mutex);
    return m_state->fired.at(index(operation));
}

int FaultInjectingVfs::seen(Operation operation) const {
    const Platform::MutexLocker lock(m_state->mutex);
    return m_state->seen.at(index(operation));
}

// When a prefix is set, a file with no path or another prefix is neither counted nor failed. A
// commit counts as both commit and write, and the commit fault is tried first. For example, with
// fail(write, SQLITE_IOERR_WRITE, 1) and a commit header arriving: seen[commit] and seen[write]
// both rise, the commit slot is skipped at 0, the write slot goes from 1 to 0, fired[write]
// becomes 1, and the code is returned.
int FaultInjectingVfs::State::failure(Operation operation, const char* path) {
    const Platform::MutexLocker lock(mutex);
    if (!prefix.isEmpty() &&
        (path == nullptr || std::strncmp(path, prefix.constData(), prefix.size()) != 0)) {
        return SQLITE_OK;
    }
    // A commit is a write as well: whichever fault is armed fails it.
    const std::array<Operation, 2> kinds{operation, Operation::write};
    const std::size_t count = operation == Operation::commit ? 2 : 1;
    for (std::size_t kind = 0; kind < count; ++kind) {
        ++seen.at(index(kinds.at(kind)));
    }
    for (std::size_t kind = 0; kind < count; ++kind) {
        Armed& fault = armed.at(index(kinds.at(kind)));
        if (fault.left == 0) {
            continue;
        }
        if (fault.left > 0) {
            --fault.left;
        }
        ++fired.at(index(kinds.at(kind)));
        return fault.code;
    }
    return SQLITE_OK;
}

} // namespace Testing
