#pragma once

#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseValue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "platform/sql/SqlNames.h"
#include "platform/sql/StatementArguments.h"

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
    for (const Row& row : fetchAll(db, sql, arguments)) {
        records.push_back(R::fromRow(row));
    }
    return records;
}

template <FetchableRecord R>
std::optional<R> fetchOne(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments = {}) {
    const auto row = fetchOne(db, sql, arguments);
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

} // namespace Platform::Sql
