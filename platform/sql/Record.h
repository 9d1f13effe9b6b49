#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/ReadOnlyDatabase.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <concepts>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Sql {

// The column values a record writes, in order. Column names match the table's
// without regard to letter case.
class PersistenceContainer {
public:
    void set(const QString& column, DatabaseValue value) {
        for (auto& [name, stored] : m_values) {
            if (name.compare(column, Qt::CaseInsensitive) == 0) {
                stored = std::move(value);
                return;
            }
        }
        m_values.emplace_back(column, std::move(value));
    }

    std::optional<DatabaseValue> value(const QString& column) const {
        for (const auto& [name, stored] : m_values) {
            if (name.compare(column, Qt::CaseInsensitive) == 0) {
                return stored;
            }
        }
        return std::nullopt;
    }

    const std::vector<std::pair<QString, DatabaseValue>>& values() const { return m_values; }

private:
    std::vector<std::pair<QString, DatabaseValue>> m_values;
};

// A record type maps a table by column name:
//   static inline const QString databaseTableName = "shotlist";
//   static Shot fromRow(const Row& row);                  (fetching)
//   void encode(PersistenceContainer& container) const;   (persisting)
// and optionally
//   static inline const QString databasePrimaryKey = "id";   ("id" when absent)
//   void willInsert(Database&);  void didInsert(std::int64_t rowID);
//   void willUpdate(Database&, const QSet<QString>& columns) const;
template <typename R>
concept TableRecord = requires {
    { R::databaseTableName } -> std::convertible_to<QString>;
};

template <typename R>
concept FetchableRecord = requires(const Row& row) {
    { R::fromRow(row) } -> std::convertible_to<R>;
};

template <typename R>
concept PersistableRecord = TableRecord<R> && requires(const R& record, PersistenceContainer& container) {
    record.encode(container);
};

template <TableRecord R>
QString primaryKeyColumn() {
    if constexpr (requires { R::databasePrimaryKey; }) {
        return R::databasePrimaryKey;
    } else {
        return QStringLiteral("id");
    }
}

template <FetchableRecord R>
std::vector<R> fetchAll(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments = {}) {
    std::vector<R> records;
    for (const Row& row : db.fetchAll(sql, arguments)) {
        records.push_back(R::fromRow(row));
    }
    return records;
}

template <FetchableRecord R>
std::optional<R> fetchOne(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments = {}) {
    const auto row = db.fetchOne(sql, arguments);
    if (!row) {
        return std::nullopt;
    }
    return R::fromRow(*row);
}

// Every row of the record's table, in table order.
template <typename R>
requires FetchableRecord<R> && TableRecord<R> std::vector<R> fetchAll(ReadOnlyDatabase db) {
    return fetchAll<R>(db, QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(R::databaseTableName)));
}

// The record with this primary key, or nullopt.
template <typename R>
requires FetchableRecord<R> && TableRecord<R> std::optional<R> fetchOne(ReadOnlyDatabase db,
                                                                        const DatabaseValue& key) {
    if (key.isNull()) {
        return std::nullopt;
    }
    return fetchOne<R>(
        db,
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(quoteIdentifier(R::databaseTableName), quoteIdentifier(primaryKeyColumn<R>())),
        {key});
}

// The record with this primary key; throws RecordNotFoundError without one.
template <typename R>
requires FetchableRecord<R> && TableRecord<R> R find(ReadOnlyDatabase db, const DatabaseValue& key) {
    auto record = fetchOne<R>(db, key);
    if (!record) {
        const auto integer = key.as<std::int64_t>();
        throw RecordNotFoundError(
            R::databaseTableName,
            QStringLiteral("%1 = %2").arg(primaryKeyColumn<R>(),
                                          integer ? QString::number(*integer)
                                                  : key.as<QString>().value_or(QStringLiteral("NULL"))));
    }
    return std::move(*record);
}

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

template <PersistableRecord R>
PersistenceContainer encodedValues(const R& record) {
    PersistenceContainer container;
    record.encode(container);
    return container;
}

template <PersistableRecord R>
DatabaseValue primaryKeyValue(const R& record) {
    return encodedValues(record).value(primaryKeyColumn<R>()).value_or(DatabaseValue());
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
