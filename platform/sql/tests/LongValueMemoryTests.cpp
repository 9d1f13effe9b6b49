#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/LongValueMemory.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mman.h>

using namespace Platform::Sql;

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;

// Letters that differ from place to place, so that a block copied short or from the wrong
// place shows (a text piece by piece, as the letters are read back alike).
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index) {
        bytes[index] = char('a' + (index * 7919 / 8) % 26);
    }
    return bytes;
}

class LongValueMemory : public testing::TestWithParam<qsizetype> {};

} // namespace

// Values of a few MiB, on either side of the size SQLite's blocks get memory of their own
// at, go through a file whole, and keep their bytes as a block grows: from a small one
// piece by piece, and from one of the value's size to twice that.
TEST_P(LongValueMemory, ValuesAroundTheSizeOfOwnMemoryKeepTheirBytes) {
    const qsizetype size = GetParam();
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("values.sqlite")));
    const QByteArray value = patterned(size);
    queue.write([&](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, value BLOB)"));
        db.execute(QStringLiteral("INSERT INTO t (value) VALUES (?)"), {value});
    });
    queue.read([&](Database& db) {
        EXPECT_EQ(db.fetchValue<QByteArray>(QStringLiteral("SELECT value FROM t")), value);
        // Grown piece by piece: 64 KiB at a time, the last piece shorter.
        const auto grown = db.fetchValue<QByteArray>(
            QStringLiteral(
                "WITH RECURSIVE piece(start) AS (SELECT 1 UNION ALL SELECT start + 65536 FROM piece "
                "WHERE start + 65536 <= ?1) SELECT CAST(group_concat(substr(value, start, 65536), '') AS "
                "BLOB) "
                "FROM piece, t"),
            {size});
        EXPECT_EQ(grown, value);
        const auto twice =
            db.fetchValue<QByteArray>(QStringLiteral("SELECT CAST(group_concat(value, '') AS BLOB) FROM "
                                                     "(SELECT value FROM t UNION ALL SELECT value FROM t)"));
        EXPECT_EQ(twice, value + value);
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongValueMemory,
                         testing::Values(mebibyte, 4 * mebibyte - 17, 4 * mebibyte, 4 * mebibyte + 1,
                                         6 * mebibyte - 16, 9 * mebibyte + 5));

namespace {

// Whether `block` is mapped in this process.
bool isMapped(void* block) {
    const auto page = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(4095);
    return ::msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0;
}

} // namespace

// Within a scope, a long block let go of is the one the next long value on the thread
// gets, grown or shrunk to its size, and goes as the scope ends; outside one, each goes
// as it is let go of.
TEST(ReusedLongValueMemory, KeepsOneLetGoBlockForTheNextUntilTheScopeEnds) {
    // The first connection puts SQLite's blocks in memory of their own.
    const auto opened = DatabaseQueue::inMemory();
    void* unscoped = sqlite3_malloc64(8 * mebibyte);
    ASSERT_NE(unscoped, nullptr);
    sqlite3_free(unscoped);
    EXPECT_FALSE(isMapped(unscoped));

    void* first = nullptr;
    {
        const Platform::Sql::ReusedLongValueMemory reused;
        first = sqlite3_malloc64(8 * mebibyte);
        ASSERT_NE(first, nullptr);
        std::memset(first, 'a', 8 * mebibyte);
        sqlite3_free(first);
        EXPECT_TRUE(isMapped(first));
        void* again = sqlite3_malloc64(8 * mebibyte);
        EXPECT_EQ(again, first);
        std::memset(again, 'b', 8 * mebibyte);
        sqlite3_free(again);
        // Grown to a value twice as long: all of it can be written.
        auto* grown = static_cast<char*>(sqlite3_malloc64(16 * mebibyte));
        ASSERT_NE(grown, nullptr);
        std::memset(grown, 'c', 16 * mebibyte);
        EXPECT_EQ(sqlite3_msize(grown), sqlite3_uint64(16 * mebibyte));
        sqlite3_free(grown);
        first = grown;
        EXPECT_TRUE(isMapped(first));
    }
    EXPECT_FALSE(isMapped(first));
}
