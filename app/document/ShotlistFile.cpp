#include "app/document/ShotlistFile.h"

#include "app/document/ShotlistDocumentError.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Tessery::ShotlistFile {

namespace {

// The tables, views and indexes of the schema by name (not SQLite's own).
QSet<QString> schemaObjects(Platform::Sql::Database& db) {
    QSet<QString> names;
    for (const auto& row : db.fetchAll(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type IN ('table', 'view', 'index') AND name "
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

// The statement of a trigger, view or index. Whitespace is not compared: none of the
// statements this version makes holds a quoted text with spaces in it. Nor is the
// quoting of a plain name: documents written elsewhere quote every name the statement
// gives ("captureFile"("shotlistId")) where this version quotes none.
QString comparable(const QString& sql) {
    static const QRegularExpression aroundPunctuation(QStringLiteral("\\s*([(),;])\\s*"));
    static const QRegularExpression quotedName(QStringLiteral("\"([A-Za-z_][A-Za-z0-9_]*)\""));
    return sql.simplified()
        .replace(aroundPunctuation, QStringLiteral("\\1"))
        .replace(quotedName, QStringLiteral("\\1"));
}

struct Code {
    QString type;
    QString sql;
};

// Every trigger, view and index with its statement, by name. SQLite's own indexes
// of UNIQUE columns and primary keys have no statement and are left out; nothing
// else is, whatever its name.
QHash<QString, Code> schemaCode(Platform::Sql::Database& db) {
    QHash<QString, Code> code;
    for (const auto& row : db.fetchAll(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') AND NOT "
             "(type = 'index' AND sql IS NULL)"))) {
        code.insert(
            row.get<QString>(1),
            Code{row.get<QString>(0), comparable(row.get<std::optional<QString>>(2).value_or(QString()))});
    }
    return code;
}

struct Schema {
    QSet<QString> migrations;
    QSet<QString> objects;
    QSet<QString> columns;
    QHash<QString, Code> code;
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
                          tableColumns(db), schemaCode(db)};
        });
    }();
    return schema;
}

// The statement this version makes for a trigger, view or index of that name, beside
// those of an empty database: the view of each output pattern, made as the pattern is
// added and kept after the pattern goes (its name is its pattern's id, never used again).
std::optional<Code> expectedCode(const Schema& schema, const QString& name) {
    if (const auto found = schema.code.constFind(name); found != schema.code.cend()) {
        return *found;
    }
    static const QRegularExpression outputCount(QStringLiteral("\\AoutputCount_([0-9]+)\\z"));
    if (const auto match = outputCount.match(name); match.hasMatch()) {
        bool valid = false;
        const std::int64_t id = match.captured(1).toLongLong(&valid);
        if (valid) {
            return Code{QStringLiteral("view"), comparable(Keelstone::MatchingPattern::viewDefinition(id))};
        }
    }
    return std::nullopt;
}

QString listed(QSet<QString> names) {
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

// Refuses what this version would not have written. Before the migrations (without
// `complete`) only what would run as they write: an older document lacks some tables
// and columns and holds others that they change.
void verifyAgainst(const Schema& expected, Platform::Sql::Database& db, bool complete) {
    const QStringList applied = Platform::Sql::DatabaseMigrator::appliedIdentifiers(db);
    const QSet<QString> unknownMigrations =
        QSet<QString>(applied.begin(), applied.end()) - expected.migrations;
    if (!unknownMigrations.isEmpty()) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::newerVersion,
                                    QStringLiteral("Its format has changes this version doesn’t know: %1.")
                                        .arg(listed(unknownMigrations)));
    }
    // SQLite runs a trigger on every write and an index's expressions on every write to
    // its table; a view this version reads must say what this version means by it. So
    // each must be the very statement this version makes for its name. A view of a name
    // this version does not make runs only when read, and is told with the tables.
    QSet<QString> foreign;
    QSet<QString> unknownObjects;
    const QHash<QString, Code> code = schemaCode(db);
    for (auto entry = code.cbegin(); entry != code.cend(); ++entry) {
        const std::optional<Code> made = expectedCode(expected, entry.key());
        const bool runsOnWrites =
            entry->type == QStringLiteral("trigger") || entry->type == QStringLiteral("index");
        if ((!made && runsOnWrites) || (made && (made->type != entry->type || made->sql != entry->sql))) {
            foreign.insert(QStringLiteral("%1 %2").arg(entry->type, entry.key()));
        } else if (!made) {
            unknownObjects.insert(entry.key());
        }
    }
    if (!foreign.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::foreignCode,
            QStringLiteral("It holds SQL this version doesn’t make: %1.").arg(listed(foreign)));
    }
    if (!complete) {
        return;
    }
    const QSet<QString> objects = schemaObjects(db);
    for (const QString& name : objects - expected.objects) {
        if (!code.contains(name)) {
            unknownObjects.insert(name);
        }
    }
    const QSet<QString> columns = tableColumns(db);
    // Columns of tables this version does not know are told by their table's name.
    for (const QString& column : columns - expected.columns) {
        if (expected.objects.contains(column.section(u'.', 0, 0))) {
            unknownObjects.insert(column);
        }
    }
    if (!unknownObjects.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::newerVersion,
            QStringLiteral("It holds parts this version doesn’t know: %1.").arg(listed(unknownObjects)));
    }
    // A missing index costs speed only; missing tables, views and columns are a damage.
    QSet<QString> missing;
    for (const QString& name : expected.objects - objects) {
        if (expected.code.value(name).type != QStringLiteral("index")) {
            missing.insert(name);
        }
    }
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
        // Before the migrations write to it: what it holds must not run as they do.
        verifyAgainst(currentSchema(), db, false);
    } catch (const Platform::Sql::DatabaseError& error) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
    }
}

void verifySchema(Platform::Sql::Database& db) {
    verifyAgainst(currentSchema(), db, true);
}

} // namespace Tessery::ShotlistFile
