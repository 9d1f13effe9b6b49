#pragma once

#include "platform/sql/Row.h"
#include "platform/sql/StatementArguments.h"
#include "platform/sql/TransactionObserver.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace Platform::Sql {

class Database;

// One prepared statement of a connection, reusable with new arguments. Made by
// Database::makeStatement and used only on that connection's queue.
class Statement {
public:
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    bool isReadOnly() const;
    int parameterCount() const;

    // Runs the statement to its end.
    void execute(const StatementArguments& arguments = {});
    std::vector<Row> fetchAll(const StatementArguments& arguments = {});
    std::optional<Row> fetchOne(const StatementArguments& arguments = {});

private:
    friend class Database;
    Statement(Database& db, sqlite3_stmt* handle, QString sql, TableSet readTables, TableSet writtenTables);

    // Binds from `arguments`, taking positional values from `position` onwards.
    void bind(const StatementArguments& arguments, std::size_t& position);
    void bindAll(const StatementArguments& arguments);
    // Steps once: true with a row, false when done; throws DatabaseError.
    bool step();
    Row currentRow();
    void readColumnNames();

    Database& m_db;
    sqlite3_stmt* m_handle;
    QString m_sql;
    // Tables (under views too) the statement reads and writes, as the authorizer
    // saw it being prepared.
    TableSet m_readTables;
    TableSet m_writtenTables;
    std::shared_ptr<const QStringList> m_columns;
    // How often SQLite has prepared it again (after a schema change) as far as known.
    int m_reprepares = 0;
    // Whether fetchAll/fetchOne keep it for their next use of the same text.
    bool m_reusable = false;
    // Prepared as ReadOnlyDatabase prepares: it only reads.
    bool m_onlyReads = false;
};

} // namespace Platform::Sql
