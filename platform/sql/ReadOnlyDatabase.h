#pragma once

#include "platform/sql/Row.h"
#include "platform/sql/StatementArguments.h"

#include <QString>
#include <optional>
#include <vector>

namespace Platform::Sql {

class Database;

// A connection as a read sees it: it fetches rows and holds nothing to write with. Every
// statement it prepares is one SQLite's authorizer lets only select, read and call
// functions (no pragma, transaction, attachment, schema or row change, which SQLite
// would carry out as it prepares), and that sqlite3_stmt_readonly() then accepts; any
// other is refused with the database's error before it runs. An observed query's fetch
// gets one, on a read connection or on the writer alike. A value, cheap to copy; code
// that writes hands its connection where a read takes one.
class ReadOnlyDatabase {
public:
    // Implicit: a function that only reads takes the writer's connection as well.
    ReadOnlyDatabase(Database& db) // NOLINT(google-explicit-constructor)
        : m_db(&db) {}

    std::vector<Row> fetchAll(const QString& sql, const StatementArguments& arguments = {}) const;
    std::optional<Row> fetchOne(const QString& sql, const StatementArguments& arguments = {}) const;

    // The first column of the first row, converted to T; nullopt without a row or
    // for NULL.
    template <typename T>
    std::optional<T> fetchValue(const QString& sql, const StatementArguments& arguments = {}) const {
        const auto row = fetchOne(sql, arguments);
        if (!row || row->count() == 0) {
            return std::nullopt;
        }
        return row->get<std::optional<T>>(0);
    }

    // The first column of every row, converted to T (std::optional<U> for a column
    // that may hold NULL); throws RowDecodingError for a value that does not convert.
    template <typename T>
    std::vector<T> fetchValues(const QString& sql, const StatementArguments& arguments = {}) const {
        std::vector<T> values;
        for (const Row& row : fetchAll(sql, arguments)) {
            values.push_back(row.get<T>(0));
        }
        return values;
    }

private:
    Database* m_db;
};

} // namespace Platform::Sql
