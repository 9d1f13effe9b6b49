/*
 * Opens a named savepoint when constructed and, unless release() ran first, rolls back to it and
 * releases it when destroyed.
 */
#include "platform/sql/Savepoint.h"

#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

namespace Platform::Sql {

Savepoint::Savepoint(Database& db, const QString& name)
    : m_db(db)
    , m_name(quoteIdentifier(name)) {
    m_db.cachedStatement(QStringLiteral("SAVEPOINT ") + m_name).execute();
}

Savepoint::~Savepoint() {
    if (!m_open) {
        return;
    }
    // Errors are swallowed because a destructor that throws while the stack is unwinding ends the
    // program.
    try {
        m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.execute(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // The transaction around it is failing anyway; its rollback undoes the rest.
    }
}

// m_open is left as it is, so the destructor still rolls back and releases later.
void Savepoint::rollBack() {
    m_db.cachedStatement(QStringLiteral("ROLLBACK TO ") + m_name).execute();
}

void Savepoint::release() {
    m_db.cachedStatement(QStringLiteral("RELEASE ") + m_name).execute();
    m_open = false;
}

} // namespace Platform::Sql
