#pragma once

#include "platform/sql/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Platform::Sql {

class DatabaseQueue;

// Applies registered migrations once each, in registration order, recording each
// applied identifier in the table grdb_migrations (the name documents of this
// format already carry). Every migration runs in a transaction of its own with
// foreign keys off, and the whole database must pass a foreign-key check before
// that transaction commits. A failing migration rolls back, leaving no trace, and
// no later one runs. Identifiers recorded by a newer version of the application
// are kept as they are; the database is never erased.
class DatabaseMigrator {
public:
    using Migration = std::function<void(Database&)>;

    static inline const QString tableName = QStringLiteral("grdb_migrations");

    void registerMigration(const QString& identifier, Migration migration);

    void migrate(DatabaseQueue& queue) const;
    // On a connection outside any transaction.
    void migrate(Database& db) const;

    QStringList registeredIdentifiers() const;
    // The registered migrations whose identifier is one of `identifiers`, in their order:
    // what a database that recorded just those holds.
    DatabaseMigrator only(const QStringList& identifiers) const;
    // The recorded identifiers, known or not, in no particular order.
    static QStringList appliedIdentifiers(Database& db);
    // Whether every registered migration is recorded.
    bool hasCompletedMigrations(Database& db) const;

private:
    std::vector<std::pair<QString, Migration>> m_migrations;
};

} // namespace Platform::Sql
