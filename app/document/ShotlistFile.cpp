#include "app/document/ShotlistFile.h"

#include "app/document/SchemaMeaning.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/SqlTokens.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>

namespace Tessery::ShotlistFile {

namespace {

// A table, index or view as SQLite's schema lists it, with what it means.
struct SchemaObject {
    QString type;
    QString name;
    QString meaning;
    // A view's columns, when SQLite can read it.
    std::optional<QString> columns;
    SchemaMeaning::Table table;
    // A table's column names as SQLite spells them, by their name in lower case.
    QHash<QString, QString> columnNames;
};

// Keyed by type and name in lower case: SQLite reads names without regard to case, and
// an index, a view and a trigger may share a name.
using SchemaObjects = std::map<QString, SchemaObject>;

QString objectKey(const QString& type, const QString& name) {
    return type + u' ' + asciiLowered(name);
}

// The settings row's documentID takes its default from a UUID drawn as the column was
// added: every document has its own.
void setAsideDocumentIdentifier(const QString& table, SchemaMeaning::Table& meaning) {
    if (asciiLowered(table) != QStringLiteral("documentsettings")) {
        return;
    }
    static const QRegularExpression drawnDefault(QStringLiteral("\\|default x'[0-9a-f]{32}'(?=\\||$)"));
    for (SchemaMeaning::Column& column : meaning.columns) {
        if (column.name == QStringLiteral("documentid")) {
            column.definition.replace(drawnDefault, QStringLiteral("|default <document identifier>"));
        }
    }
}

struct DatabaseSchema {
    SchemaObjects objects;
    // Rows that make SQLite run code of the file's own: a trigger however its type or
    // statement is spelt, or a type SQLite's schema does not have.
    QSet<QString> foreign;
};

// Every table, index and view by what it means. SQLite's own tables and the indexes
// it makes for UNIQUE columns and primary keys (no statement) are left out.
DatabaseSchema readSchema(Platform::Sql::Database& db) {
    DatabaseSchema schema;
    for (const auto& row :
         db.fetchAll(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"))) {
        const QString type = row.get<std::optional<QString>>(0).value_or(QString());
        const QString name = row.get<std::optional<QString>>(1).value_or(QString());
        const QString table = row.get<std::optional<QString>>(2).value_or(QString());
        const std::optional<QString> sql = row.get<std::optional<QString>>(3);
        const SqlTokens statement = sqlTokens(sql.value_or(QString()));
        if ((type != QStringLiteral("table") && type != QStringLiteral("index") &&
             type != QStringLiteral("view")) ||
            createsTrigger(statement)) {
            schema.foreign.insert(QStringLiteral("%1 %2").arg(type, name));
            continue;
        }
        if ((type == QStringLiteral("index") && !sql) ||
            (type == QStringLiteral("table") && asciiLowered(name).startsWith(QStringLiteral("sqlite_")))) {
            continue;
        }
        SchemaObject object{type, name, {}, {}, {}, {}};
        if (type == QStringLiteral("table")) {
            object.table = SchemaMeaning::table(statement);
            setAsideDocumentIdentifier(name, object.table);
            for (const QString& column :
                 db.fetchValues<QString>(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {name})) {
                object.columnNames.insert(asciiLowered(column), column);
            }
        } else if (type == QStringLiteral("index")) {
            object.meaning = SchemaMeaning::index(db, name, table, statement);
        } else {
            SchemaMeaning::View view = SchemaMeaning::view(db, name, statement);
            object.meaning = std::move(view.statement);
            object.columns = std::move(view.columns);
        }
        schema.objects.insert_or_assign(objectKey(type, name), std::move(object));
    }
    return schema;
}

// What this version makes of an empty database with the migrations a document records,
// and the database itself, where an output pattern's view is made to be read.
struct Reference {
    QSet<QString> migrations;
    SchemaObjects objects;
    std::unique_ptr<Platform::Sql::DatabaseQueue> queue;
};

// Made once per set of recorded migrations: an older document holds what its
// migrations made, until the newer ones run.
const Reference& referenceFor(const QStringList& applied) {
    static Platform::Mutex mutex;
    static std::map<QStringList, std::unique_ptr<const Reference>> made;
    const Platform::MutexLocker lock(mutex);
    QStringList key = applied;
    key.sort();
    std::unique_ptr<const Reference>& reference = made[key];
    if (!reference) {
        auto queue = Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
        const Keelstone::SessionRepository repository(*queue, std::nullopt);
        const Platform::Sql::DatabaseMigrator migrator = repository.makeMigrator();
        const QStringList identifiers = migrator.registeredIdentifiers();
        migrator.only(key).migrate(*queue);
        SchemaObjects objects =
            queue->read([](Platform::Sql::Database& db) { return readSchema(db).objects; });
        reference = std::make_unique<const Reference>(Reference{
            QSet<QString>(identifiers.begin(), identifiers.end()), std::move(objects), std::move(queue)});
    }
    return *reference;
}

// What this version means by the view of output pattern `id`, made as the pattern is
// added and kept after the pattern goes (its name is its pattern's id, never used again).
std::optional<SchemaMeaning::View> outputCountView(const Reference& reference, const QString& name) {
    static const QRegularExpression outputCount(QStringLiteral("\\AoutputCount_([0-9]+)\\z"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto match = outputCount.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool valid = false;
    const std::int64_t id = match.captured(1).toLongLong(&valid);
    if (!valid ||
        !reference.objects.contains(objectKey(QStringLiteral("table"), QStringLiteral("outputFile")))) {
        return std::nullopt;
    }
    return reference.queue->write([&](Platform::Sql::Database& db) {
        db.execute(Keelstone::MatchingPattern::viewDefinition(id));
        SchemaMeaning::View meaning =
            SchemaMeaning::view(db, Keelstone::MatchingPattern::viewName(id),
                                sqlTokens(Keelstone::MatchingPattern::viewDefinition(id)));
        Keelstone::MatchingPattern::dropView(db, id);
        return meaning;
    });
}

QString listed(QSet<QString> names) {
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

// Whether `found` means `made`: the same constraints, and each column both have defined
// alike and in the same order. Columns only one has are told as unknown or missing.
bool sameTable(const SchemaMeaning::Table& made, const SchemaMeaning::Table& found) {
    if (made.constraints != found.constraints) {
        return false;
    }
    std::vector<const SchemaMeaning::Column*> shared;
    for (const SchemaMeaning::Column& column : found.columns) {
        const auto expected =
            std::find_if(made.columns.begin(), made.columns.end(),
                         [&](const auto& candidate) { return candidate.name == column.name; });
        if (expected != made.columns.end()) {
            if (expected->definition != column.definition) {
                return false;
            }
            shared.push_back(&*expected);
        }
    }
    // Known columns keep their order: a view reading "shotlist.*" reads them in it.
    std::vector<const SchemaMeaning::Column*> inOrder;
    for (const SchemaMeaning::Column& column : made.columns) {
        if (std::find(shared.begin(), shared.end(), &column) != shared.end()) {
            inOrder.push_back(&column);
        }
    }
    return inOrder == shared;
}

QString columnLabel(const SchemaObject& table, const QString& column) {
    return table.name + u'.' + table.columnNames.value(column, column);
}

// Refuses what this version would not have written: every table, index and view must
// mean what this version (at the migrations the file records) makes of it.
void verifyAgainst(Platform::Sql::Database& db) {
    const QStringList applied = Platform::Sql::DatabaseMigrator::appliedIdentifiers(db);
    const Reference& expected = referenceFor({});
    const QSet<QString> unknownMigrations =
        QSet<QString>(applied.begin(), applied.end()) - expected.migrations;
    if (!unknownMigrations.isEmpty()) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::newerVersion,
                                    QStringLiteral("Its format has changes this version doesn’t know: %1.")
                                        .arg(listed(unknownMigrations)));
    }
    const Reference& reference = referenceFor(applied);
    const DatabaseSchema found = readSchema(db);
    // SQLite runs a trigger on every write and an index's expressions on every write to
    // its table; a view or table this version reads must say what this version means by
    // it. A view of a name this version does not make runs only when read, and is told
    // with the tables.
    QSet<QString> foreign = found.foreign;
    QSet<QString> unknownObjects;
    QSet<QString> missing;
    // Tables first: a column a newer version added shows in the views that read them.
    for (const auto& [key, object] : found.objects) {
        if (object.type != QStringLiteral("table")) {
            continue;
        }
        const auto made = reference.objects.find(key);
        if (made == reference.objects.end()) {
            unknownObjects.insert(object.name);
            continue;
        }
        if (!sameTable(made->second.table, object.table)) {
            foreign.insert(QStringLiteral("table %1").arg(object.name));
        }
        for (const SchemaMeaning::Column& column : object.table.columns) {
            if (std::none_of(made->second.table.columns.begin(), made->second.table.columns.end(),
                             [&](const auto& known) { return known.name == column.name; })) {
                unknownObjects.insert(columnLabel(object, column.name));
            }
        }
    }
    const bool tablesAsMade = unknownObjects.isEmpty();
    for (const auto& [key, object] : found.objects) {
        if (object.type == QStringLiteral("table")) {
            continue;
        }
        const auto made = reference.objects.find(key);
        std::optional<SchemaMeaning::View> meaning;
        if (made != reference.objects.end()) {
            meaning = SchemaMeaning::View{made->second.columns, made->second.meaning};
        } else if (object.type == QStringLiteral("view")) {
            meaning = outputCountView(reference, object.name);
        }
        if (!meaning) {
            if (object.type == QStringLiteral("index")) {
                foreign.insert(QStringLiteral("index %1").arg(object.name));
            } else {
                unknownObjects.insert(object.name);
            }
        } else if (meaning->statement != object.meaning ||
                   (tablesAsMade && object.columns && meaning->columns != object.columns)) {
            // A view SQLite cannot read is told by what it reads that is missing, and one
            // reading a newer version's columns by those columns.
            foreign.insert(QStringLiteral("%1 %2").arg(object.type, object.name));
        }
    }
    if (!foreign.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::foreignCode,
            QStringLiteral("It holds SQL this version doesn’t make: %1.").arg(listed(foreign)));
    }
    if (!unknownObjects.isEmpty()) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::newerVersion,
            QStringLiteral("It holds parts this version doesn’t know: %1.").arg(listed(unknownObjects)));
    }
    // A missing index costs speed only; missing tables, views and columns are a damage.
    for (const auto& [key, object] : reference.objects) {
        if (object.type == QStringLiteral("index")) {
            continue;
        }
        const auto present = found.objects.find(key);
        if (present == found.objects.end()) {
            missing.insert(object.name);
            continue;
        }
        for (const SchemaMeaning::Column& column : object.table.columns) {
            if (std::none_of(present->second.table.columns.begin(), present->second.table.columns.end(),
                             [&](const auto& held) { return held.name == column.name; })) {
                missing.insert(columnLabel(object, column.name));
            }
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
        verifyAgainst(db);
    } catch (const Platform::Sql::DatabaseError& error) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
    }
}

void verifySchema(Platform::Sql::Database& db) {
    try {
        verifyAgainst(db);
    } catch (const Platform::Sql::DatabaseError& error) {
        throw ShotlistDocumentError(ShotlistDocumentError::Kind::notAShotlist, error.message());
    }
}

} // namespace Tessery::ShotlistFile
