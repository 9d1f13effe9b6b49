#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/Record.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>

// A record's writes, kept apart from its reads (Record.h), so that code holding only a
// ReadOnlyDatabase sees nothing of the writer's connection.
namespace Platform::Sql {

template <TableRecord R>
bool exists(Database& db, const DatabaseValue& key) {
    return db
        .cachedStatement(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                .arg(quoteIdentifier(R::databaseTableName), quoteIdentifier(primaryKeyColumn<R>())))
        .fetchOne({key})
        .has_value();
}

// Deletes the row with this key; returns whether there was one.
template <TableRecord R>
bool deleteOne(Database& db, const DatabaseValue& key) {
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                   .arg(quoteIdentifier(R::databaseTableName), quoteIdentifier(primaryKeyColumn<R>())),
               {key});
    return db.changesCount() > 0;
}

template <TableRecord R>
int deleteAll(Database& db) {
    db.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(R::databaseTableName)));
    return db.changesCount();
}

// INSERT of every encoded column; a NULL key is left out, so SQLite chooses it.
template <PersistableRecord R>
void insert(Database& db, R& record) {
    if constexpr (requires { record.willInsert(db); }) {
        record.willInsert(db);
    }
    const PersistenceContainer container = encodedValues(record);
    QStringList columns;
    QStringList placeholders;
    StatementArguments arguments;
    for (const auto& [column, value] : container.values()) {
        if (value.isNull() && column.compare(primaryKeyColumn<R>(), Qt::CaseInsensitive) == 0) {
            continue;
        }
        columns << quoteIdentifier(column);
        placeholders << QStringLiteral("?");
        arguments.append(value);
    }
    const QString table = quoteIdentifier(R::databaseTableName);
    if (columns.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    } else {
        db.cachedStatement(
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))))
            .execute(arguments);
    }
    if constexpr (requires { record.didInsert(std::int64_t{}); }) {
        record.didInsert(db.lastInsertedRowID());
    }
}

namespace detail {

// UPDATE by key of the given columns (all encoded ones when empty); returns whether
// a row was found.
template <PersistableRecord R>
bool updateRow(Database& db, const R& record, const QSet<QString>& columns) {
    const PersistenceContainer container = encodedValues(record);
    const QString keyColumn = primaryKeyColumn<R>();
    QSet<QString> updated;
    for (const auto& entry : container.values()) {
        const QString& column = entry.first; // a structured binding could not be captured below
        if (column.compare(keyColumn, Qt::CaseInsensitive) != 0 &&
            (columns.isEmpty() || std::any_of(columns.begin(), columns.end(), [&](const QString& wanted) {
                 return wanted.compare(column, Qt::CaseInsensitive) == 0;
             }))) {
            updated.insert(column);
        }
    }
    if constexpr (requires { record.willUpdate(db, updated); }) {
        record.willUpdate(db, updated);
    }
    const DatabaseValue key = container.value(keyColumn).value_or(DatabaseValue());
    if (key.isNull()) {
        return false;
    }
    QStringList assignments;
    StatementArguments arguments;
    for (const auto& [column, value] : container.values()) {
        if (updated.contains(column)) {
            assignments << QStringLiteral("%1 = ?").arg(quoteIdentifier(column));
            arguments.append(value);
        }
    }
    const QString table = quoteIdentifier(R::databaseTableName);
    if (assignments.isEmpty()) {
        // Nothing to set: the row only has to exist.
        return db
            .fetchOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, quoteIdentifier(keyColumn)),
                      {key})
            .has_value();
    }
    arguments.append(key);
    db.cachedStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(table, assignments.join(QStringLiteral(", ")), quoteIdentifier(keyColumn)))
        .execute(arguments);
    return db.changesCount() > 0;
}

} // namespace detail

// UPDATE of the row with the record's key (only `columns` when given); throws
// RecordNotFoundError when there is no such row.
template <PersistableRecord R>
void update(Database& db, const R& record, const QSet<QString>& columns = {}) {
    if (!detail::updateRow(db, record, columns)) {
        throw RecordNotFoundError(R::databaseTableName, primaryKeyColumn<R>());
    }
}

// Updates the row with the record's key, or inserts the record when there is none.
template <PersistableRecord R>
void save(Database& db, R& record) {
    if (!primaryKeyValue(record).isNull() && detail::updateRow(db, record, {})) {
        return;
    }
    insert(db, record);
}

} // namespace Platform::Sql
