#include "platform/sql/DatabaseError.h"

#include <sqlite3.h>

namespace Platform::Sql {

DatabaseError::DatabaseError(int extendedResultCode, QString message, QString sql)
    : m_extendedResultCode(extendedResultCode)
    , m_message(std::move(message))
    , m_sql(std::move(sql)) {}

QString DatabaseError::description() const {
    QString text = QStringLiteral("SQLite error %1").arg(resultCode());
    if (!m_message.isEmpty()) {
        text += QStringLiteral(": ") + m_message;
    } else {
        text += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(m_extendedResultCode));
    }
    if (!m_sql.isEmpty()) {
        text += QStringLiteral(" - while executing `") + m_sql + QStringLiteral("`");
    }
    return text;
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
