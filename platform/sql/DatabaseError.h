#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Platform::Sql {

// An error reported by SQLite, keeping the extended result code (for example
// SQLITE_CONSTRAINT_UNIQUE) along with the engine's message and the statement.
class DatabaseError : public Platform::Error {
public:
    DatabaseError(int extendedResultCode, QString message, QString sql = {});

    // The primary result code (SQLITE_CONSTRAINT, SQLITE_ERROR, ...).
    int resultCode() const { return m_extendedResultCode & 0xff; }
    int extendedResultCode() const { return m_extendedResultCode; }
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }

    QString description() const override;

private:
    int m_extendedResultCode;
    QString m_message;
    QString m_sql;
};

// A row that does not decode into the record asked for: a missing column, NULL
// where a value is required, or a value of the wrong kind.
class RowDecodingError : public Platform::Error {
public:
    RowDecodingError(QString column, QString reason);

    const QString& column() const { return m_column; }

    QString description() const override;

private:
    QString m_column;
    QString m_reason;
};

// A record looked up by its key that is not in its table.
class RecordNotFoundError : public Platform::Error {
public:
    RecordNotFoundError(QString table, QString key);

    QString description() const override;

private:
    QString m_table;
    QString m_key;
};

} // namespace Platform::Sql
