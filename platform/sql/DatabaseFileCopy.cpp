#include "platform/sql/DatabaseFileCopy.h"

#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace Platform::Sql {

namespace {

constexpr int headerSize = 100;
constexpr std::int64_t bytesPerPart = std::int64_t{8} << 20;
// What is read and then written at once: 64 KiB, a whole number of pages of any size.
// SQLite's default file system reads and writes less than 128 KiB in one call.
constexpr std::int64_t bytesPerRun = std::int64_t{64} << 10;

using Header = std::array<unsigned char, headerSize>;

// Where SQLite's file header keeps what the copy compares and sets.
constexpr int pageSizeAt = 16;
constexpr int writeVersionAt = 18;
constexpr int readVersionAt = 19;
constexpr int reserveAt = 20;
constexpr int changeCounterAt = 24;
constexpr int pageCountAt = 28;
constexpr int schemaCookieAt = 40;
constexpr int textEncodingAt = 56;
constexpr int versionValidForAt = 92;
// Bytes 18 and 19 of a file in rollback-journal mode.
constexpr unsigned char rollbackJournal = 1;

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

void putBigEndian(unsigned char* bytes, std::uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// SQLite's open file of the connection's main database, when it has one on the default
// file system.
sqlite3_file* defaultFileOf(Database& db) {
    sqlite3_vfs* vfs = nullptr;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
        vfs == nullptr || vfs != sqlite3_vfs_find(nullptr) ||
        sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return nullptr;
    }
    return file;
}

QString fileNameOf(Database& db) {
    const char* name = sqlite3_db_filename(db.handle(), "main");
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

// The file's header, or nothing for a file too short to hold one.
std::optional<Header> headerOf(sqlite3_file* file) {
    Header header{};
    if (file->pMethods->xRead(file, header.data(), headerSize, 0) != SQLITE_OK ||
        std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
        return std::nullopt;
    }
    return header;
}

std::int64_t pageSizeIn(const Header& header) {
    const std::uint32_t size = std::uint32_t(header[pageSizeAt]) << 8 | header[pageSizeAt + 1];
    return size == 1 ? 65536 : size;
}

bool inRollbackJournalMode(const Header& header) {
    return header[writeVersionAt] == rollbackJournal && header[readVersionAt] == rollbackJournal;
}

bool sameLayout(const Header& source, const Header& destination) {
    return std::equal(source.begin() + pageSizeAt, source.begin() + pageSizeAt + 2,
                      destination.begin() + pageSizeAt) &&
           source[reserveAt] == destination[reserveAt] &&
           std::equal(source.begin() + textEncodingAt, source.begin() + textEncodingAt + 4,
                      destination.begin() + textEncodingAt);
}

// Empties the destination when the copy did not end, so that it never holds a page of
// the copy under a header of what it held before.
class EmptiedUnlessEnded {
public:
    explicit EmptiedUnlessEnded(sqlite3_file* file)
        : m_file(file) {}
    ~EmptiedUnlessEnded() {
        if (!m_ended) {
            m_file->pMethods->xTruncate(m_file, 0);
        }
    }
    EmptiedUnlessEnded(const EmptiedUnlessEnded&) = delete;
    EmptiedUnlessEnded& operator=(const EmptiedUnlessEnded&) = delete;
    void ended() { m_ended = true; }

private:
    sqlite3_file* m_file;
    bool m_ended = false;
};

} // namespace

bool copyDatabaseFile(Database& source, Database& destination, const std::stop_token& stop,
                      const std::function<void(double)>& copied) {
    sqlite3_file* from = defaultFileOf(source);
    sqlite3_file* to = defaultFileOf(destination);
    if (from == nullptr || to == nullptr || sqlite3_txn_state(source.handle(), "main") != SQLITE_TXN_READ ||
        sqlite3_txn_state(destination.handle(), "main") != SQLITE_TXN_NONE) {
        return false;
    }
    const std::optional<Header> theirs = headerOf(from);
    const std::optional<Header> ours = headerOf(to);
    if (!theirs || !ours || !inRollbackJournalMode(*theirs) || !inRollbackJournalMode(*ours) ||
        !sameLayout(*theirs, *ours)) {
        return false;
    }
    const std::int64_t pageSize = pageSizeIn(*theirs);
    const auto pages = source.fetchValue<std::int64_t>(QStringLiteral("PRAGMA main.page_count")).value_or(0);
    const std::int64_t size = pages * pageSize;
    sqlite3_int64 fileSize = 0;
    if (pages <= 0 || pages > std::int64_t{UINT32_MAX} ||
        from->pMethods->xFileSize(from, &fileSize) != SQLITE_OK || fileSize < size) {
        return false;
    }
    const QString sourceName = fileNameOf(source);
    const QString destinationName = fileNameOf(destination);
    EmptiedUnlessEnded emptied(to);
    const auto buffer = std::make_unique<unsigned char[]>(std::size_t(std::min(bytesPerRun, size)));
    for (std::int64_t part = 0; part < size; part += bytesPerPart) {
        if (stop.stop_requested()) {
            throw DatabaseError(SQLITE_INTERRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)));
        }
        const std::int64_t partEnd = std::min(size, part + bytesPerPart);
        for (std::int64_t offset = part; offset < partEnd; offset += bytesPerRun) {
            const int length = int(std::min(bytesPerRun, partEnd - offset));
            if (const int read = from->pMethods->xRead(from, buffer.get(), length, offset);
                read != SQLITE_OK) {
                throw DatabaseError(read, QString::fromUtf8(sqlite3_errstr(read)), {}, sourceName);
            }
            if (offset == 0) {
                // A change and a schema change past the destination's, as a commit of the
                // backup counts them; the page count the header gives is the copy's.
                const std::uint32_t change = bigEndian(ours->data() + changeCounterAt) + 1;
                putBigEndian(buffer.get() + changeCounterAt, change);
                putBigEndian(buffer.get() + versionValidForAt, change);
                putBigEndian(buffer.get() + pageCountAt, std::uint32_t(pages));
                putBigEndian(buffer.get() + schemaCookieAt, bigEndian(ours->data() + schemaCookieAt) + 1);
            }
            if (const int written = to->pMethods->xWrite(to, buffer.get(), length, offset);
                written != SQLITE_OK) {
                throw DatabaseError(written, QString::fromUtf8(sqlite3_errstr(written)), {}, destinationName);
            }
        }
        if (copied) {
            copied(double(partEnd) / double(size));
        }
    }
    if (const int truncated = to->pMethods->xTruncate(to, size); truncated != SQLITE_OK) {
        throw DatabaseError(truncated, QString::fromUtf8(sqlite3_errstr(truncated)), {}, destinationName);
    }
    emptied.ended();
    return true;
}

} // namespace Platform::Sql
