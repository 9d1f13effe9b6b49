#pragma once

#include "platform/sql/Row.h"
#include "platform/sql/StatementArguments.h"

#include <QString>
#include <optional>
#include <vector>

namespace Platform::Sql {

class Database;
class ReadOnlyDatabase;

// Every row `sql` yields.
std::vector<Row> fetchAll(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments = {});
// The first row `sql` yields, or nullopt.
std::optional<Row> fetchOne(ReadOnlyDatabase db, const QString& sql,
                            const StatementArguments& arguments = {});

// A connection as a read sees it: it fetches rows and holds nothing to write with. Every
// statement it prepares is one SQLite's authorizer lets only select, read and call
// functions (no pragma, transaction, attachment, schema or row change, which SQLite
// would carry out as it prepares), and that sqlite3_stmt_readonly() then accepts; any
// other is refused with the database's error before it runs. An observed query's fetch
// gets one, on a read connection or on the writer alike. A value, cheap to copy; code
// that writes hands its connection where a read takes one.
//
// An opaque handle: its one field names no type of the writer's, it has no member a
// caller could specialise or call to reach the connection, and the fetches are the free
// functions beside it (the two above, defined with the connection's type, and the
// templates below, made of them), so code that holds one can only read.
class ReadOnlyDatabase {
public:
    // Implicit: a function that only reads takes the writer's connection as well.
    ReadOnlyDatabase(Database& db); // NOLINT(google-explicit-constructor)

private:
    friend std::vector<Row> fetchAll(ReadOnlyDatabase db, const QString& sql,
                                     const StatementArguments& arguments);
    friend std::optional<Row> fetchOne(ReadOnlyDatabase db, const QString& sql,
                                       const StatementArguments& arguments);

    // Never complete: the writer's connection under a type that names nothing of it,
    // which only the two fetches turn back.
    struct Connection;
    Connection* m_connection;
};

// The first column of the first row, converted to T; nullopt without a row or for NULL.
template <typename T>
std::optional<T> fetchValue(ReadOnlyDatabase db, const QString& sql,
                            const StatementArguments& arguments = {}) {
    const auto row = fetchOne(db, sql, arguments);
    if (!row || row->count() == 0) {
        return std::nullopt;
    }
    return row->get<std::optional<T>>(0);
}

// The first column of every row, converted to T (std::optional<U> for a column that may
// hold NULL); throws RowDecodingError for a value that does not convert.
template <typename T>
std::vector<T> fetchValues(ReadOnlyDatabase db, const QString& sql,
                           const StatementArguments& arguments = {}) {
    std::vector<T> values;
    for (const Row& row : fetchAll(db, sql, arguments)) {
        values.push_back(row.get<T>(0));
    }
    return values;
}

} // namespace Platform::Sql
