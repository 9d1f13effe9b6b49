#include "platform/sql/DatabaseMigrator.h"

#include "platform/sql/DatabaseQueue.h"

#include <sqlite3.h>

namespace Platform::Sql {

namespace {

// Raises the first violation as the error SQLite gives for an immediate check.
void checkForeignKeys(Database& db) {
    // foreign_key_check returns one row per violation in any table; only the first row is
    // reported.
    const auto violation = db.fetchOne(QStringLiteral("PRAGMA foreign_key_check"));
    if (violation) {
        const QString table = violation->get<std::optional<QString>>(u"table").value_or(QString());
        const QString parent = violation->get<std::optional<QString>>(u"parent").value_or(QString());
        throw DatabaseError(
            SQLITE_CONSTRAINT_FOREIGNKEY,
            QStringLiteral("FOREIGN KEY constraint failed (table %1 refers to missing rows of %2)")
                .arg(table, parent),
            QStringLiteral("PRAGMA foreign_key_check"));
    }
}

} // namespace

void DatabaseMigrator::registerMigration(const QString& identifier, Migration migration) {
    // A linear scan: a repeated identifier throws SQLITE_MISUSE and leaves the list unchanged.
    for (const auto& [known, unused] : m_migrations) {
        if (known == identifier) {
            throw DatabaseError(SQLITE_MISUSE,
                                QStringLiteral("migration %1 is already registered").arg(identifier));
        }
    }
    m_migrations.emplace_back(identifier, std::move(migration));
}

DatabaseMigrator DatabaseMigrator::only(const QStringList& identifiers) const {
    // Keeps registration order, not the order of `identifiers`; identifiers that are not
    // registered are ignored.
    DatabaseMigrator subset;
    for (const auto& [identifier, migration] : m_migrations) {
        if (identifiers.contains(identifier)) {
            subset.m_migrations.emplace_back(identifier, migration);
        }
    }
    return subset;
}

QStringList DatabaseMigrator::registeredIdentifiers() const {
    QStringList identifiers;
    for (const auto& [identifier, unused] : m_migrations) {
        identifiers << identifier;
    }
    return identifiers;
}

QStringList DatabaseMigrator::appliedIdentifiers(Database& db) {
    QStringList identifiers;
    // A database never migrated has no table yet, so every migration counts as not applied.
    if (!db.tableExists(tableName)) {
        return identifiers;
    }
    for (const Row& row : db.fetchAll(QStringLiteral("SELECT identifier FROM grdb_migrations"))) {
        identifiers << row.get<QString>(0);
    }
    return identifiers;
}

bool DatabaseMigrator::hasCompletedMigrations(Database& db) const {
    const QStringList applied = appliedIdentifiers(db);
    for (const auto& [identifier, unused] : m_migrations) {
        // Applied identifiers that are not registered do not affect the result.
        if (!applied.contains(identifier)) {
            return false;
        }
    }
    return true;
}

void DatabaseMigrator::migrate(DatabaseQueue& queue) const {
    queue.writeWithoutTransaction([this](Database& db) { migrate(db); });
}

void DatabaseMigrator::migrate(Database& db) const {
    // Read once: the identifiers are unique, so rows inserted during the loop need not be re-read.
    const QStringList applied = appliedIdentifiers(db);
    for (const auto& step : m_migrations) {
        // Named references rather than structured bindings: clang 14 cannot capture those in a lambda.
        const auto& identifier = step.first;
        const auto& migration = step.second;
        if (applied.contains(identifier)) {
            continue;
        }
        // The pragma has no effect inside a transaction, so it is switched here.
        db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        try {
            // The table is created and the row inserted inside the transaction, so a failed
            // migration is rolled back and not recorded, and it runs again on the next migrate.
            db.inTransaction([&] {
                db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS grdb_migrations "
                                          "(identifier TEXT NOT NULL PRIMARY KEY)"));
                migration(db);
                // With foreign keys off, the migration's statements do not catch violations, so
                // they are caught here before commit.
                checkForeignKeys(db);
                db.execute(QStringLiteral("INSERT INTO grdb_migrations (identifier) VALUES (?)"),
                           {identifier});
            });
        } catch (...) {
            if (db.configuration().foreignKeysEnabled) {
                db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            }
            throw;
        }
        if (db.configuration().foreignKeysEnabled) {
            db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
    }
}

} // namespace Platform::Sql
