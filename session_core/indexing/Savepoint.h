#pragma once

#include <QString>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// A savepoint inside the caller's transaction: rolled back and released when left
// without release(), so a failed step undoes only its own changes.
class Savepoint {
public:
    Savepoint(Platform::Sql::Database& db, QString name);
    ~Savepoint();

    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

private:
    Platform::Sql::Database& m_db;
    QString m_name;
    bool m_open = true;
};

} // namespace Keelstone
