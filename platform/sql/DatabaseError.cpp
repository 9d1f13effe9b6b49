/*
 * Builds the texts DatabaseError and its sibling errors show. A DatabaseError sorts itself first
 * by storage(): a full or failing disk. Next comes a table whose ids are exhausted. Last come
 * SQLite's own words, or, for a file that could not be opened, the reason and suggestion gathered
 * when the error was made. description, failureReason and recoverySuggestion each follow that
 * order.
 */
#include "platform/sql/DatabaseError.h"

#include "platform/sql/OpenFailureWords.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace Platform::Sql {

namespace {

// The folder of an on-disk database file; none for a database in memory.
QString folderOf(const QString& path) {
    // An empty path, the in-memory name and a URI filename give no folder, so the texts that name
    // a folder leave it out.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:"))) {
        return {};
    }
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

} // namespace

DatabaseError::DatabaseError(int extendedResultCode, QString message, QString sql, QString path)
    : m_extendedResultCode(extendedResultCode)
    , m_message(std::move(message))
    , m_sql(std::move(sql))
    , m_path(std::move(path)) {
    // resultCode masks off the extended bits, so every extended form of SQLITE_CANTOPEN takes this
    // branch; the file system is asked here, on the thread that made the error.
    if (resultCode() == SQLITE_CANTOPEN) {
        // Without a folder there is no file to ask about, so only a generic suggestion is set and
        // m_openReason stays empty.
        if (folderOf(m_path).isEmpty()) {
            m_openSuggestion =
                QStringLiteral("Check that its disk is connected and working, then try again.");
        } else {
            const ErrorWords words = openFailureWords(m_path);
            m_openReason = words.reason;
            m_openSuggestion = words.suggestion;
        }
    }
}

DatabaseError DatabaseError::idsExhausted(QString table, QString sql, QString path) {
    // Made as SQLITE_FULL, the code SQLite reports; setting m_exhaustedTable afterwards is what
    // tells it apart from a full disk.
    DatabaseError error(SQLITE_FULL,
                        QStringLiteral("every id of table %1 has been given: its counter is at the largest "
                                       "value, and ids are never given twice")
                            .arg(table),
                        std::move(sql), std::move(path));
    error.m_exhaustedTable = std::move(table);
    return error;
}

DatabaseError::Storage DatabaseError::storage() const {
    // Checked first: an exhausted counter is also SQLITE_FULL and would otherwise be described as
    // a full disk.
    if (!m_exhaustedTable.isEmpty()) {
        return Storage::none;
    }
    switch (resultCode()) {
    case SQLITE_FULL:
        return Storage::full;
    case SQLITE_IOERR:
        return Storage::ioError;
    default:
        return Storage::none;
    }
}

QString DatabaseError::description() const {
    switch (storage()) {
    case Storage::full:
        return QStringLiteral("There isn’t enough space on the disk to record the changes.");
    case Storage::ioError:
        return QStringLiteral("The disk reported an error while reading or writing.");
    case Storage::none:
        break;
    }
    if (!m_exhaustedTable.isEmpty()) {
        return QStringLiteral("The table “%1” can take no more rows.").arg(m_exhaustedTable);
    }
    // For example, extended code 2067 (SQLITE_CONSTRAINT_UNIQUE) masks to 19, giving "SQLite error
    // 19: " followed by the message.
    QString text = QStringLiteral("SQLite error %1").arg(resultCode());
    if (!m_message.isEmpty()) {
        text += QStringLiteral(": ") + m_message;
    } else {
        // sqlite3_errstr gives the engine's generic text for the extended code when no message was
        // kept.
        text += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(m_extendedResultCode));
    }
    if (!m_sql.isEmpty()) {
        text += QStringLiteral(" - while executing `") + m_sql + QStringLiteral("`");
    }
    return text;
}

QString DatabaseError::failureReason() const {
    const QString folder = folderOf(m_path);
    switch (storage()) {
    case Storage::full:
        // For a database without a folder the disk cannot be named, so the reason is empty.
        return folder.isEmpty() ? QString()
                                : QStringLiteral("The disk that holds the folder “%1” is full.").arg(folder);
    case Storage::ioError:
        return folder.isEmpty() ? QString()
                                : QStringLiteral("Reading or writing in the folder “%1” failed.").arg(folder);
    case Storage::none:
        break;
    }
    if (!m_exhaustedTable.isEmpty()) {
        return QStringLiteral("Each of its rows takes an id never given before, and its last id has reached "
                              "the largest there can be (another program set it so). The disk is not full.");
    }
    // Empty unless the error is SQLITE_CANTOPEN for a file on disk.
    return m_openReason;
}

QString DatabaseError::recoverySuggestion() const {
    switch (storage()) {
    case Storage::full:
        return QStringLiteral("Make space on that disk, then try again.");
    case Storage::ioError:
        return QStringLiteral("Check that the disk is connected and working, then try again.");
    case Storage::none:
        break;
    }
    if (!m_exhaustedTable.isEmpty()) {
        return QStringLiteral("Start a new document for what follows; this one keeps every row it holds.");
    }
    return m_openSuggestion;
}

RowDecodingError::RowDecodingError(QString column, QString reason)
    : m_column(std::move(column))
    , m_reason(std::move(reason)) {}

QString RowDecodingError::description() const {
    return QStringLiteral("could not decode column \"%1\": %2").arg(m_column, m_reason);
}

RecordNotFoundError::RecordNotFoundError(QString table, QString key)
    : m_table(std::move(table))
    , m_key(std::move(key)) {}

QString RecordNotFoundError::description() const {
    return QStringLiteral("Record not found in table %1: %2").arg(m_table, m_key);
}

} // namespace Platform::Sql
