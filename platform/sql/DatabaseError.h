#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Platform::Sql {

// An error reported by SQLite, keeping the extended result code (for example
// SQLITE_CONSTRAINT_UNIQUE) along with the engine's message and the statement.
// A full disk or a failing one is told in the words of a disk, naming the folder of
// the database file when it is known: that may be another disk than the user thinks of.
// A file SQLite could not open is told as the file system says why, asked as the error
// is made (on the thread that failed); SQLite's own words stay in the description, for
// the log.
class DatabaseError : public Platform::Error {
public:
    DatabaseError(int extendedResultCode, QString message, QString sql = {}, QString path = {});

    // SQLite reports a table whose AUTOINCREMENT counter has reached the largest id as
    // full, as it does a full disk: `table` names it, and the error is no disk's.
    static DatabaseError idsExhausted(QString table, QString sql = {}, QString path = {});
    // The table that can give no further id, when that is what failed.
    const QString& exhaustedTable() const { return m_exhaustedTable; }

    // What went wrong with the disk beneath the database, if that is what failed.
    enum class Storage { none, full, ioError };
    Storage storage() const;
    bool isStorageFailure() const { return storage() != Storage::none; }

    // The primary result code (SQLITE_CONSTRAINT, SQLITE_ERROR, ...).
    int resultCode() const { return m_extendedResultCode & 0xff; }
    int extendedResultCode() const { return m_extendedResultCode; }
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }
    // The database file, when the error came from a connection to one.
    const QString& path() const { return m_path; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    int m_extendedResultCode;
    QString m_message;
    QString m_sql;
    QString m_path;
    QString m_exhaustedTable;
    // Why the file could not be opened and what to do, for SQLITE_CANTOPEN.
    QString m_openReason;
    QString m_openSuggestion;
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
