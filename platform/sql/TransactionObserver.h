#pragma once

#include <QSet>
#include <QString>

namespace Platform::Sql {

class Database;

// Lower-case names of tables.
using TableSet = QSet<QString>;

// Told about the transactions of one connection, on that connection's queue.
class TransactionObserver {
public:
    virtual ~TransactionObserver() = default;

    // After a transaction committed; `changedTables` names the tables it wrote.
    virtual void databaseDidCommit(Database& db, const TableSet& changedTables) = 0;
    // After a transaction rolled back; nothing it did remains.
    virtual void databaseDidRollback(Database&) {}
};

} // namespace Platform::Sql
