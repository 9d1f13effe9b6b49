/*
 * Wraps one SQLite prepared statement. Arguments are bound by position or by name, the statement
 * is stepped to a row or to its end, and each row's columns are copied into DatabaseValues under a
 * column list that all its rows share. Every run calls willStep before the first step and
 * statementDidEnd once it stops, whether it finished, failed or was cut short after one row. A
 * re-preparation seen while stepping refreshes the column names and is reported to the Database.
 */
#include "platform/sql/Statement.h"

#include "platform/sql/Database.h"

#include <sqlite3.h>

namespace Platform::Sql {

namespace {

// Picks the DatabaseValue type from the column's storage class; NULL, and any other class, gives
// the default value.
DatabaseValue columnValue(sqlite3_stmt* handle, int index) {
    switch (sqlite3_column_type(handle, index)) {
    case SQLITE_INTEGER:
        return DatabaseValue(static_cast<std::int64_t>(sqlite3_column_int64(handle, index)));
    case SQLITE_FLOAT:
        return DatabaseValue(sqlite3_column_double(handle, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, index));
        // The byte count is asked after sqlite3_column_text, so it measures the UTF-8 form just
        // fetched, embedded zeros included.
        return DatabaseValue(QString::fromUtf8(text, sqlite3_column_bytes(handle, index)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle, index));
        return DatabaseValue(QByteArray(bytes, sqlite3_column_bytes(handle, index)));
    }
    default:
        return {};
    }
}

// Binds according to the variant's alternative; a value holding none of the four types binds NULL.
int bindValue(sqlite3_stmt* handle, int index, const DatabaseValue& value) {
    const auto& storage = value.storage();
    if (const auto* integer = std::get_if<std::int64_t>(&storage)) {
        return sqlite3_bind_int64(handle, index, *integer);
    }
    if (const auto* real = std::get_if<double>(&storage)) {
        return sqlite3_bind_double(handle, index, *real);
    }
    if (const auto* text = std::get_if<QString>(&storage)) {
        // QString holds UTF-16, so the length is given in bytes, two per code unit;
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
        return sqlite3_bind_text16(handle, index, text->utf16(), static_cast<int>(text->size() * 2),
                                   SQLITE_TRANSIENT);
    }
    if (const auto* bytes = std::get_if<QByteArray>(&storage)) {
        if (bytes->isEmpty()) {
            // An empty array binds a zero-length blob instead of handing over its data pointer.
            return sqlite3_bind_zeroblob(handle, index, 0);
        }
        return sqlite3_bind_blob64(handle, index, bytes->constData(),
                                   static_cast<sqlite3_uint64>(bytes->size()), SQLITE_TRANSIENT);
    }
    return sqlite3_bind_null(handle, index);
}

} // namespace

Statement::Statement(Database& db, sqlite3_stmt* handle, QString sql, TableSet readTables,
                     TableSet writtenTables)
    : m_db(db)
    , m_handle(handle)
    , m_sql(std::move(sql))
    , m_readTables(std::move(readTables))
    , m_writtenTables(std::move(writtenTables)) {
    // Names are read once the statement is prepared, so every row fetched before any
    // re-preparation shares them.
    readColumnNames();
}

void Statement::readColumnNames() {
    QStringList columns;
    const int count = sqlite3_column_count(m_handle);
    for (int index = 0; index < count; ++index) {
        columns << QString::fromUtf8(sqlite3_column_name(m_handle, index));
    }
    // Held by a shared pointer: each Row keeps the list it was made with, even after a
    // re-preparation replaces the list here.
    m_columns = std::make_shared<const QStringList>(std::move(columns));
}

Statement::~Statement() {
    // The Statement alone owns the handle, since copying is deleted, so finalizing it here ends it
    // exactly once.
    sqlite3_finalize(m_handle);
}

bool Statement::isReadOnly() const {
    return sqlite3_stmt_readonly(m_handle) != 0;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_handle);
}

void Statement::bind(const StatementArguments& arguments, std::size_t& position) {
    // Resetting comes first because SQLite refuses new bindings on a statement that is mid-run;
    // the old values are then cleared.
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
    const int count = parameterCount();
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(m_handle, index);
        const DatabaseValue* value = nullptr;
        // Unnamed "?" and numbered "?NNN" parameters both take the next positional value in
        // parameter order: with "?", "?" and arguments {1, 2}, the first gets 1 and the second 2.
        if (name == nullptr || name[0] == '?') {
            if (position >= arguments.positional().size()) {
                throw DatabaseError(SQLITE_MISUSE, QStringLiteral("wrong number of statement arguments"),
                                    m_sql);
            }
            value = &arguments.positional()[position++];
        } else {
            // The name without its one-character prefix (":", "@" or "$") is matched exactly; when
            // a name was set twice, the first match wins.
            const QString key = QString::fromUtf8(name + 1);
            for (const auto& [argumentName, argumentValue] : arguments.named()) {
                if (argumentName == key) {
                    value = &argumentValue;
                    break;
                }
            }
            if (value == nullptr) {
                throw DatabaseError(SQLITE_MISUSE, QStringLiteral("missing statement argument: %1").arg(key),
                                    m_sql);
            }
        }
        const int result = bindValue(m_handle, index, *value);
        if (result != SQLITE_OK) {
            // The connection's last error tells why SQLite refused the value.
            throw m_db.lastError(m_sql);
        }
    }
}

void Statement::bindAll(const StatementArguments& arguments) {
    std::size_t position = 0;
    bind(arguments, position);
    // Leftover positional values are an error as well: {1, 2, 3} for two placeholders throws
    // instead of dropping 3.
    if (position != arguments.positional().size()) {
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("wrong number of statement arguments"), m_sql);
    }
}

bool Statement::step() {
    const int result = sqlite3_step(m_handle);
    // A statement prepared again may have other columns (SELECT * after a new column)
    // and read other tables (a view defined anew).
    const int reprepares = sqlite3_stmt_status(m_handle, SQLITE_STMTSTATUS_REPREPARE, 0);
    // The count starts at zero, so the first re-preparation seen refreshes the names and notifies
    // the Database.
    if (reprepares != m_reprepares) {
        m_reprepares = reprepares;
        readColumnNames();
        m_db.didReprepare(*this);
    }
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        // Resetting once done lets the next run start from the beginning; the Database learns that
        // this run ended.
        sqlite3_reset(m_handle);
        m_db.statementDidEnd();
        return false;
    }
    // The error is taken before the reset, so its message belongs to the failed step; the Database
    // hears of the failure and of the end before the error is thrown.
    const DatabaseError error = m_db.lastError(m_sql);
    sqlite3_reset(m_handle);
    m_db.didFail(error);
    m_db.statementDidEnd();
    throw error;
}

Row Statement::currentRow() {
    std::vector<DatabaseValue> values;
    const int count = sqlite3_column_count(m_handle);
    values.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        values.push_back(columnValue(m_handle, index));
    }
    // Rows share m_columns instead of copying the names for each row.
    return Row(m_columns, std::move(values));
}

void Statement::execute(const StatementArguments& arguments) {
    bindAll(arguments);
    m_db.willStep(*this);
    // Steps until the statement is done, discarding any rows it yields.
    while (step()) {
    }
}

std::vector<Row> Statement::fetchAll(const StatementArguments& arguments) {
    bindAll(arguments);
    m_db.willStep(*this);
    std::vector<Row> rows;
    while (step()) {
        rows.push_back(currentRow());
    }
    return rows;
}

std::optional<Row> Statement::fetchOne(const StatementArguments& arguments) {
    bindAll(arguments);
    m_db.willStep(*this);
    if (!step()) {
        return std::nullopt;
    }
    Row row = currentRow();
    // Only the first row is wanted: the reset stops the statement, and statementDidEnd stands in
    // for the end that step() would otherwise report.
    sqlite3_reset(m_handle);
    m_db.statementDidEnd();
    return row;
}

} // namespace Platform::Sql
