// An index agrees with its table only when it holds, entry for entry and in its order,
// what REINDEX would make of the rows; any other index, or one that cannot be judged so,
// is listed to be made again.
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/IndexAgreement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform::Sql;

namespace {

// A table with a UNIQUE text column and an index on a column of mixed values: numbers
// on both sides of reals, text, blobs and NULLs, over several pages.
const char* const table =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, shot INTEGER, note TEXT);"
    "CREATE INDEX t_shot ON t(shot);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO t (name, shot, note) SELECT printf('Look %d/%06d.CR3', i % 7, i), i % 50, 'n' FROM n;"
    "INSERT INTO t (name, shot) VALUES (NULL, 3.5), (NULL, -1e19), ('a', 'text'), ('ab', 'tex'), "
    "('a' || char(0), x'00'), ('', x''), ('b', NULL), ('c', 9223372036854775807), ('d', 9.3e18), "
    "('e', -9223372036854775808), ('f', 2.0), ('g', 0.5);";

// SQL run with the schema writable, `declared` read as `loosened` in `entry`'s statement
// while `rows` runs, then put back: entries that no longer follow their rows.
std::string underALooserDeclaration(const char* entry, const char* declared, const char* loosened,
                                    const char* rows) {
    return std::string("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '") +
           declared + "', '" + loosened + "') WHERE name = '" + entry + "'; PRAGMA schema_version = 1000; " +
           rows + " UPDATE sqlite_master SET sql = replace(sql, '" + loosened + "', '" + declared +
           "') WHERE name = '" + entry + "'; PRAGMA schema_version = 1001; PRAGMA writable_schema = OFF;";
}

// The same for the index SQLite made for t's UNIQUE name: while `rows` runs, the table
// declares name without UNIQUE and the index's pages belong to a plain index on name.
std::string pastTheUniqueIndex(const char* rows) {
    return std::string(
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'name TEXT UNIQUE', "
               "'name TEXT') WHERE name = 't'; UPDATE sqlite_master SET name = 'setAside', sql = 'CREATE "
               "INDEX setAside ON t(name)' WHERE name = 'sqlite_autoindex_t_1'; PRAGMA schema_version = "
               "1000; ") +
           rows +
           " UPDATE sqlite_master SET sql = replace(sql, 'name TEXT', 'name TEXT UNIQUE') WHERE name = 't'; "
           "UPDATE sqlite_master SET name = 'sqlite_autoindex_t_1', sql = NULL WHERE name = 'setAside'; "
           "PRAGMA schema_version = 1001; PRAGMA writable_schema = OFF;";
}

struct AgreementCase {
    const char* name;
    // Run before the table is made.
    std::string before;
    std::string change;
    QStringList listed;
    // Whether the listed indexes are listed for their shape, also once made again.
    bool notJudged = false;
    // Whether making them again finds two rows under a unique key.
    bool duplicates = false;
};

void PrintTo(const AgreementCase& example, std::ostream* out) {
    *out << example.name;
}

const AgreementCase cases[] = {
    {"indexes_as_rebuilt", {}, {}, {}},
    {"indexes_as_rebuilt_after_changes",
     {},
     "DELETE FROM t WHERE id % 3 = 0; UPDATE t SET shot = shot + 1 WHERE id % 5 = 0; INSERT INTO t (name, "
     "shot) VALUES ('z', 1);",
     {}},
    {"an_entry_missing",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0",
                             "INSERT INTO t (name, shot) VALUES ('z', 1);"),
     {QStringLiteral("t_shot")}},
    {"an_entry_left_for_a_deleted_row",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0", "DELETE FROM t WHERE id = 7;"),
     {QStringLiteral("t_shot")}},
    {"an_entry_holding_another_value_for_its_row",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0", "UPDATE t SET shot = 8 WHERE id = 7;"),
     {QStringLiteral("t_shot")}},
    {"an_entry_holding_another_type_for_its_row",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0", "UPDATE t SET shot = x'07' WHERE id = 7;"),
     {QStringLiteral("t_shot")}},
    {"an_entry_naming_another_row",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0", "UPDATE t SET id = 100000 WHERE id = 7;"),
     {QStringLiteral("t_shot")}},
    {"entries_in_another_order",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot DESC)", "REINDEX t_shot;"),
     {QStringLiteral("t_shot")}},
    {"two_rows_under_a_unique_key_both_indexed",
     {},
     pastTheUniqueIndex("UPDATE t SET name = 'a' WHERE name = 'b';"),
     {QStringLiteral("sqlite_autoindex_t_1")},
     false,
     true},
    {"an_empty_table", {}, "DELETE FROM t;", {}},
    {"entries_left_in_an_empty_table",
     {},
     underALooserDeclaration("t_shot", "(shot)", "(shot) WHERE 0", "DELETE FROM t;"),
     {QStringLiteral("t_shot")}},
    {"nulls_under_a_unique_key", {}, "UPDATE t SET name = NULL WHERE id % 2 = 0;", {}},
    {"long_texts_told_apart_by_their_first_bytes",
     {},
     "UPDATE t SET name = id || printf('%.100c', 'x') WHERE id <= 3;",
     {}},
    // Not judged here: made again.
    {"long_texts_alike_in_their_first_bytes",
     {},
     "UPDATE t SET name = printf('%.100c', 'x') || id WHERE id <= 3;",
     {QStringLiteral("sqlite_autoindex_t_1")},
     true},
    {"a_partial_index",
     {},
     "CREATE INDEX t_some ON t(shot) WHERE shot > 3;",
     {QStringLiteral("t_some")},
     true},
    {"an_expression_index", {}, "CREATE INDEX t_lower ON t(lower(name));", {QStringLiteral("t_lower")}, true},
    {"a_key_in_another_collation",
     {},
     "CREATE INDEX t_nocase ON t(note COLLATE NOCASE);",
     {QStringLiteral("t_nocase")},
     true},
    {"a_descending_key", {}, "CREATE INDEX t_down ON t(shot DESC);", {QStringLiteral("t_down")}, true},
    {"utf16_text",
     "PRAGMA encoding = 'UTF-16le';",
     {},
     {QStringLiteral("sqlite_autoindex_t_1"), QStringLiteral("t_shot")},
     true},
    {"no_rowid",
     {},
     "DROP TABLE t; CREATE TABLE t (name TEXT PRIMARY KEY, shot INTEGER) WITHOUT ROWID; CREATE INDEX t_shot "
     "ON t(shot); INSERT INTO t VALUES ('a', 1), ('b', 2);",
     {QStringLiteral("sqlite_autoindex_t_1"), QStringLiteral("t_shot")},
     true},
    {"columns_named_as_the_rowid",
     {},
     "DROP TABLE t; CREATE TABLE t (rowid TEXT, oid TEXT, name TEXT UNIQUE, shot INTEGER); CREATE INDEX "
     "t_shot ON t(shot); INSERT INTO t VALUES ('x', 'y', 'a', 1), ('x', 'y', 'b', 1), ('x', 'y', 'c', 0);",
     {}},
};

class IndexAgreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(IndexAgreement, ListsEveryIndexThatMayHoldOtherEntriesThanItsRowsMake) {
    const AgreementCase& example = GetParam();
    QTemporaryDir folder;
    DatabaseQueue queue(folder.filePath(QStringLiteral("t.db")));
    queue.writeWithoutTransaction([&](Database& db) {
        if (!example.before.empty()) {
            db.execute(QString::fromStdString(example.before));
        }
        db.execute(QString::fromUtf8(table));
        if (!example.change.empty()) {
            db.execute(QString::fromStdString(example.change));
        }
    });
    QStringList listed = queue.writeWithoutTransaction(
        [](Database& db) { return indexesUnlikeTheirRows(db, QStringLiteral("main"), QStringLiteral("t")); });
    // The same reads planned on the writer and made on a read-only connection of their
    // own, the last first, find the same indexes in the same order; so do the rows read
    // in parts of a few hundred.
    Configuration readOnly;
    readOnly.readonly = true;
    Database reader(folder.filePath(QStringLiteral("t.db")), readOnly);
    addIndexAgreementFunctions(reader);
    for (const std::int64_t rowsPerRead : {TableAndIndexesReading::defaultRowsPerRead, std::int64_t{300}}) {
        const QStringList readApart = queue.writeWithoutTransaction([&](Database& db) {
            TableAndIndexesReading reading(db, QStringLiteral("main"), QStringLiteral("t"), {}, rowsPerRead);
            for (std::size_t which = reading.readCount(); which > 0; --which) {
                reading.read(reader, which - 1);
            }
            return reading.result().indexesUnlikeTheRows;
        });
        EXPECT_EQ(readApart, listed) << rowsPerRead << " rows per read";
    }
    listed.sort();
    EXPECT_EQ(listed, example.listed);
    // What a rebuild makes agrees.
    if (example.duplicates) {
        EXPECT_THROW(
            queue.writeWithoutTransaction([](Database& db) { db.execute(QStringLiteral("REINDEX t")); }),
            DatabaseError);
        return;
    }
    QStringList rebuilt = queue.writeWithoutTransaction([](Database& db) {
        db.execute(QStringLiteral("REINDEX t"));
        return indexesUnlikeTheirRows(db, QStringLiteral("main"), QStringLiteral("t"));
    });
    rebuilt.sort();
    EXPECT_EQ(rebuilt, example.notJudged ? example.listed : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexAgreement, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<AgreementCase>& info) { return info.param.name; });

// The conditions asked for are counted over every row of the same reading, whether the
// rows are read whole or in parts, also from one end of the rowids to the other.
TEST(IndexAgreementReading, CountsTheConditionsAskedForOverEveryRow) {
    const auto queue = DatabaseQueue::inMemory();
    queue->writeWithoutTransaction([](Database& db) {
        db.execute(QString::fromUtf8(table));
        db.execute(QStringLiteral("INSERT INTO t (id, name, shot) VALUES (-9223372036854775808, 'first', 1), "
                                  "(9223372036854775807, 'last', 2)"));
    });
    for (const std::int64_t rowsPerRead : {TableAndIndexesReading::defaultRowsPerRead, std::int64_t{100}}) {
        const auto [reads, reading] = queue->writeWithoutTransaction([&](Database& db) {
            TableAndIndexesReading planned(db, QStringLiteral("main"), QStringLiteral("t"),
                                           {QStringLiteral("shot IS NULL"), QStringLiteral("id < 0")},
                                           rowsPerRead);
            for (std::size_t which = 0; which < planned.readCount(); ++which) {
                planned.read(db, which);
            }
            return std::pair{planned.readCount(), planned.result()};
        });
        EXPECT_TRUE(reading.indexesUnlikeTheRows.isEmpty()) << rowsPerRead << " rows per read";
        EXPECT_EQ(reading.counts, (std::vector<std::int64_t>{1, 1})) << rowsPerRead << " rows per read";
        // Rows spread over every rowid are read in parts, then each index once.
        EXPECT_GT(reads, 3U) << rowsPerRead << " rows per read";
    }
}

} // namespace
