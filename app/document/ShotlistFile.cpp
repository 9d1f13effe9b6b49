#include "app/document/ShotlistFile.h"

#include "app/document/ShotlistDocumentError.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QRegularExpression>
#include <QSet>

namespace Tessery::ShotlistFile {

namespace {

// The tables and views of the schema (not SQLite's own).
QSet<QString> schemaObjects(Platform::Sql::Database& db) {
    QSet<QString> names;
    for (const auto& row :
         db.fetchAll(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name "
                                    "NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        names.insert(row.get<QString>(0));
    }
    return names;
}

// The columns of every table, each named "table.column": a newer version may add a
// column to a table this version knows, and a save would write the file back without it.
QSet<QString> tableColumns(Platform::Sql::Database& db) {
    QSet<QString> names;
    for (const auto& row : db.fetchAll(QStringLiteral(
             "SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_xinfo(m.name) AS c WHERE "
             "m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        names.insert(row.get<QString>(0) + u'.' + row.get<QString>(1));
    }
    return names;
}

struct Schema {
    QSet<QString> migrations;
    QSet<QString> objects;
    QSet<QString> columns;
};

// What this version makes of an empty database.
const Schema& currentSchema() {
    static const Schema schema = [] {
        auto queue = Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
        const Keelstone::SessionRepository repository(*queue, std::nullopt);
        const QStringList identifiers = repository.makeMigrator().registeredIdentifiers();
        repository.prepare();
        return queue->read([&](Platform::Sql::Database& db) {
            return Schema{QSet<QString>(identifiers.begin(), identifiers.end()), schemaObjects(db),
                          tableColumns(db)};
        });
    }();
    return schema;
}

QString listed(QSet<QString> names) {
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

} // namespace

QString canonicalText(const QUuid& identifier) {
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseCanonicalText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QUuid identifier = QUuid::fromString(text);
    if (identifier.isNull()) {
        return std::nullopt;
    }
    return identifier;
}

void verify(Platform::Sql::Database& db) {
    try {
        const auto check = db.fetchValue<QString>(QStringLiteral("PRAGMA quick_check"));
        if (check != QStringLiteral("ok")) {
            throw ShotlistDocumentError(
                ShotlistDocumentError::Kind::notAShotlist,
                QStringLiteral("The file is damaged: %1").arg(check.value_or(QString())));
        }
        if (!db.tableExists(QStringLiteral("grdb_migrations")) ||
            db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT count(*) FROM grdb_migrations WHERE identifier = 'v1'")) != 1) {
            throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist,
                                        QStringLiteral("The file holds no shotlist."));
        }
    } catch (const Platform::Sql::DatabaseError& error) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
    }
}

void verifySchema(Platform::Sql::Database& db) {
    const Schema& expected = currentSchema();
    const QStringList applied = Platform::Sql::DatabaseMigrator::appliedIdentifiers(db);
    const QSet<QString> unknownMigrations =
        QSet<QString>(applied.begin(), applied.end()) - expected.migrations;
    const QSet<QString> objects = schemaObjects(db);
    const QSet<QString> columns = tableColumns(db);
    // Columns of tables this version does not know are told by their table's name.
    QSet<QString> unknownObjects = objects - expected.objects;
    for (const QString& column : columns - expected.columns) {
        if (expected.objects.contains(column.section(u'.', 0, 0))) {
            unknownObjects.insert(column);
        }
    }
    if (!unknownMigrations.isEmpty() || !unknownObjects.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::newerVersion,
            unknownMigrations.isEmpty()
                ? QStringLiteral("It holds parts this version doesn’t know: %1.").arg(listed(unknownObjects))
                : QStringLiteral("Its format has changes this version doesn’t know: %1.")
                      .arg(listed(unknownMigrations)));
    }
    QSet<QString> missing = expected.objects - objects;
    for (const QString& column : expected.columns - columns) {
        if (!missing.contains(column.section(u'.', 0, 0))) {
            missing.insert(column);
        }
    }
    if (!missing.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::incomplete,
            QStringLiteral("Parts of the shotlist are missing: %1.").arg(listed(missing)));
    }
}

} // namespace Tessery::ShotlistFile
