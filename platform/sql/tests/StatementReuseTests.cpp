/*
 * Checks that the connection's reuse of prepared statements never changes what a fetch returns.
 * Each case in cases gets a fresh file with two rows and two connections to it, db and other, and
 * compares results with what a newly prepared statement would give. prepared and
 * preparedStatements walk SQLite's list of the connection's live statements to count what stays
 * prepared. The cases cover reuse with new arguments, schema changes from either connection, a
 * fetch re-entered from a custom SQL function, eviction past reusedStatementCount, reuse after
 * errors, and texts that are never kept.
 */
#include "platform/sql/Database.h"

#include <QTemporaryDir>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

using namespace Platform::Sql;

namespace {

// How many statements of the connection are prepared with exactly this text.
int prepared(const Database& db, const QString& sql) {
    // sqlite3_sql returns the text a statement was prepared from, so matching is by exact bytes: a
    // change in spacing or case counts as another text.
    const QByteArray text = sql.toUtf8();
    int count = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db.handle(), nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(db.handle(), statement)) {
        count += text == sqlite3_sql(statement) ? 1 : 0;
    }
    return count;
}

// Counts every statement still prepared on the connection. A statement finalized after its fetch
// is no longer in SQLite's list.
int preparedStatements(const Database& db) {
    int count = 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db.handle(), nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(db.handle(), statement)) {
        ++count;
    }
    return count;
}

const QString selectAll = QStringLiteral("SELECT * FROM item ORDER BY id");
const QString byName = QStringLiteral("SELECT id FROM item WHERE name = ?");

// One named scenario. Its name is both the printed description and the source of the test's name.
struct Case {
    const char* name;
    // `db` and `other` are two connections to one file holding item (id, name) with the
    // rows (1, 'a') and (2, 'b').
    std::function<void(Database& db, Database& other)> run;
};

const Case cases[] = {
    {"a repeated fetch reuses one statement with new arguments",
     [](Database& db, Database&) {
         EXPECT_EQ(db.fetchValue<std::int64_t>(byName, {QStringLiteral("a")}), 1);
         EXPECT_EQ(db.fetchValue<std::int64_t>(byName, {QStringLiteral("b")}), 2);
         EXPECT_EQ(db.fetchValue<std::int64_t>(byName, {QStringLiteral("c")}), std::nullopt);
         EXPECT_EQ(db.fetchAll(byName, {QStringLiteral("b")}).size(), 1U);
         // Four fetches with three different arguments, one of which finds no row, leave a single
         // prepared statement for the text.
         EXPECT_EQ(prepared(db, byName), 1);
     }},
    {"a column added between two fetches of SELECT * is in the second one's rows",
     [](Database& db, Database&) {
         // SQLite expands * when it prepares a statement, so after the ALTER the cached statement
         // must be prepared again for the new column to appear.
         ASSERT_EQ(db.fetchAll(selectAll).front().count(), 2);
         db.execute(QStringLiteral("ALTER TABLE item ADD COLUMN size INTEGER DEFAULT 7"));
         const std::vector<Row> rows = db.fetchAll(selectAll);
         ASSERT_EQ(rows.size(), 2U);
         EXPECT_EQ(rows.front().count(), 3);
         // Existing rows read the new column's default, 7.
         EXPECT_EQ(rows.front().get<std::int64_t>(u"size"), 7);
         EXPECT_EQ(db.fetchOne(selectAll)->get<QString>(u"name"), QStringLiteral("a"));
     }},
    {"a column another connection adds is in the rows, and a view defined anew reads its new table",
     [](Database& db, Database& other) {
         // The schema changes on other, so db sees them only through the file, not through its own
         // statements.
         other.execute(QStringLiteral("CREATE TABLE first (value TEXT); INSERT INTO first VALUES ('one');"
                                      "CREATE TABLE second (value TEXT, extra INTEGER);"
                                      "INSERT INTO second VALUES ('two', 2);"
                                      "CREATE VIEW shown AS SELECT * FROM first"));
         const QString sql = QStringLiteral("SELECT * FROM shown");
         const auto reads = [&] {
             std::vector<Row> rows;
             // recordingReadTables returns the set of tables read by the fetches in the closure. A
             // read through the view records the table behind it.
             const TableSet tables = db.recordingReadTables([&] { rows = db.fetchAll(sql); });
             return std::pair(tables, rows);
         };
         // Run twice, so that the second run uses the cached statement and must still report
         // first.
         EXPECT_TRUE(reads().first.contains(QStringLiteral("first")));
         EXPECT_TRUE(reads().first.contains(QStringLiteral("first")));
         // The view is replaced under the same name, so the cached text now reads second.
         other.execute(QStringLiteral("DROP VIEW shown; CREATE VIEW shown AS SELECT * FROM second"));
         const auto [tables, rows] = reads();
         EXPECT_TRUE(tables.contains(QStringLiteral("second")));
         ASSERT_EQ(rows.size(), 1U);
         EXPECT_EQ(rows.front().get<std::int64_t>(u"extra"), 2);
         // Recorded afresh from then on.
         EXPECT_TRUE(reads().first.contains(QStringLiteral("second")));
         // Nothing stale is kept: first is no longer reported.
         EXPECT_FALSE(reads().first.contains(QStringLiteral("first")));
     }},
    {"a fetch of the same text while it is being fetched gets a statement of its own",
     [](Database& db, Database&) {
         const QString sql = QStringLiteral("SELECT depth(?)");
         // depth(n) runs the same SELECT for n - 1 while its own statement is still stepping, so
         // the inner fetch cannot use that busy statement.
         db.add(std::make_shared<DatabaseFunction>(
             QStringLiteral("depth"), 1, false, [&](std::span<const DatabaseValue> arguments) {
                 const std::int64_t level = arguments[0].as<std::int64_t>().value_or(0);
                 if (level == 0) {
                     return DatabaseValue(std::int64_t(0));
                 }
                 return DatabaseValue(*db.fetchValue<std::int64_t>(sql, {level - 1}) + 1);
             }));
         // depth(3) nests fetches of one text from 3 down to 0 and adds one at each level on the
         // way back, giving 3.
         EXPECT_EQ(db.fetchValue<std::int64_t>(sql, {std::int64_t(3)}), 3);
         EXPECT_EQ(db.fetchValue<std::int64_t>(sql, {std::int64_t(2)}), 2);
         // Once the nesting ends, only the cached statement is still prepared.
         EXPECT_EQ(prepared(db, sql), 1);
     }},
    {"the least recently used statement goes past the limit",
     [](Database& db, Database&) {
         const auto text = [](std::size_t index) { return QStringLiteral("SELECT %1").arg(index); };
         // Fills the cache with the texts 0 to reusedStatementCount - 1.
         for (std::size_t index = 0; index < Database::reusedStatementCount; ++index) {
             db.fetchOne(text(index));
         }
         // Using text 0 again makes text 1 the least recently used.
         db.fetchOne(text(0));
         // One text past the limit evicts text 1, not text 0.
         db.fetchOne(text(Database::reusedStatementCount));
         EXPECT_EQ(prepared(db, text(0)), 1);
         EXPECT_EQ(prepared(db, text(1)), 0);
         // Cycling through three times the limit, each SELECT of a number still returns that
         // number.
         for (std::size_t index = 0; index < 3 * Database::reusedStatementCount; ++index) {
             EXPECT_EQ(db.fetchValue<std::int64_t>(text(index)), std::int64_t(index));
         }
         // The live statements never outnumber the cache size, so each evicted statement has been
         // finalized.
         EXPECT_EQ(preparedStatements(db), int(Database::reusedStatementCount));
     }},
    {"a statement that failed is reused and fetches again",
     [](Database& db, Database& other) {
         const QString sql = QStringLiteral("SELECT abs(?)");
         // SQLite's abs raises an integer overflow error for the smallest int64, whose magnitude
         // no int64 can hold.
         EXPECT_THROW(db.fetchOne(sql, {std::numeric_limits<std::int64_t>::min()}), DatabaseError);
         // The same text then answers with a new argument; the failure left its statement usable.
         EXPECT_EQ(db.fetchValue<std::int64_t>(sql, {std::int64_t(-5)}), 5);
         // Binding more arguments than the text's one placeholder also fails.
         EXPECT_THROW(db.fetchOne(sql, {std::int64_t(1), std::int64_t(2)}), DatabaseError);
         EXPECT_EQ(db.fetchValue<std::int64_t>(sql, {std::int64_t(-6)}), 6);
         EXPECT_EQ(prepared(db, sql), 1);
         // Inside a transaction the failure leaves it open, and the statement holds none.
         db.inTransaction([&] {
             EXPECT_THROW(db.fetchOne(sql, {std::numeric_limits<std::int64_t>::min()}), DatabaseError);
             db.execute(QStringLiteral("INSERT INTO item (name) VALUES ('c')"));
         });
         EXPECT_EQ(db.fetchValue<std::int64_t>(byName, {QStringLiteral("c")}), 3);
         // The other connection sees id 3, so the transaction was committed.
         EXPECT_EQ(other.fetchValue<std::int64_t>(byName, {QStringLiteral("c")}), 3);
     }},
    {"writes, long texts and pragmas are prepared for each fetch",
     [](Database& db, Database&) {
         const QString insert = QStringLiteral("INSERT INTO item (name) VALUES (?) RETURNING id");
         // RETURNING gives the new ids, 3 and then 4, after the rows a and b.
         EXPECT_EQ(db.fetchOne(insert, {QStringLiteral("c")})->get<std::int64_t>(0), 3);
         EXPECT_EQ(db.fetchOne(insert, {QStringLiteral("d")})->get<std::int64_t>(0), 4);
         // A text that writes is prepared for each fetch and not kept, so none of it remains.
         EXPECT_EQ(prepared(db, insert), 0);
         QStringList ids;
         for (int id = 0; id < 1000; ++id) {
             ids << QString::number(id);
         }
         const QString list =
             QStringLiteral("SELECT count(*) FROM item WHERE id IN (%1)").arg(ids.join(u','));
         // A thousand ids make the text longer than reusedSqlLimit, and texts that long are not
         // cached.
         ASSERT_GT(list.size(), Database::reusedSqlLimit);
         // The table now holds four rows, a, b, c and d, all with ids under 1000.
         EXPECT_EQ(db.fetchValue<std::int64_t>(list), 4);
         EXPECT_EQ(prepared(db, list), 0);
         const QString pragma = QStringLiteral("PRAGMA table_info(item)");
         EXPECT_EQ(db.fetchAll(pragma).size(), 2U);
         db.execute(QStringLiteral("ALTER TABLE item ADD COLUMN size INTEGER"));
         EXPECT_EQ(db.fetchAll(pragma).size(), 3U);
         EXPECT_EQ(prepared(db, pragma), 0);
     }},
};

// Lets gtest print a parameter by its description instead of by its bytes.
void PrintTo(const Case& testCase, std::ostream* out) {
    *out << testCase.name;
}

class StatementReuse : public ::testing::TestWithParam<Case> {};

// The database is a file on disk so that db and other are two connections to one database and see
// each other's commits.
TEST_P(StatementReuse, FetchesAnswerAsFreshStatementsWould) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("items.sqlite"));
    Database db(path, {});
    db.execute(QStringLiteral("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT);"
                              "INSERT INTO item (name) VALUES ('a'), ('b')"));
    Database other(path, {});
    GetParam().run(db, other);
}

// gtest test names may hold only letters, digits and underscores, so the description is turned
// into camel case. Any other character starts a new capitalized word: "a column added" becomes
// "AColumnAdded".
INSTANTIATE_TEST_SUITE_P(Database, StatementReuse, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The description in camel case.
                             std::string name;
                             bool upper = true;
                             for (const char* c = info.param.name; *c != 0; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
                                     upper = true;
                                 } else {
                                     name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                     upper = false;
                                 }
                             }
                             return name;
                         });

} // namespace
