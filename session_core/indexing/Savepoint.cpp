#include "session_core/indexing/Savepoint.h"

#include "platform/sql/Database.h"

namespace Keelstone {

Savepoint::Savepoint(Platform::Sql::Database& db, QString name)
    : m_db(db)
    , m_name(Platform::Sql::quoteIdentifier(name)) {
    m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint() {
    if (!m_open) {
        return;
    }
    try {
        m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.execute(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // The transaction around it is failing anyway; its rollback undoes the rest.
    }
}

void Savepoint::release() {
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

} // namespace Keelstone
