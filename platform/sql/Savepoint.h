#pragma once

#include <QString>

namespace Platform::Sql {

class Database;

// A savepoint inside the caller's transaction: rolled back and released when left without
// release(), so a failed step undoes only its own changes and the transaction goes on. Its
// statements stay prepared on the connection, for writes that open one per event.
class Savepoint {
public:
    Savepoint(Database& db, const QString& name);
    ~Savepoint();

    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    // Undoes what was done since the savepoint began, which stays open.
    void rollBack();

private:
    Database& m_db;
    QString m_name;
    bool m_open = true;
};

} // namespace Platform::Sql
