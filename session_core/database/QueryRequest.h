#pragma once

#include "platform/sql/DatabaseValue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "platform/sql/SqlNames.h"
#include "platform/sql/StatementArguments.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace Keelstone {

// A column expression of a request's selection, with the values bound to its
// placeholders (for example an aggregate with a FILTER clause).
struct SelectionColumn {
    QString sql;
    std::vector<Platform::Sql::DatabaseValue> arguments;
};

// A SELECT over one table, built by value: every operation returns a new request
// and leaves this one unchanged. Record requests (ShotRequest, CaptureFileRequest,
// ...) derive from it and add their own operations; `Derived` is the type the
// operations return and `Record` the type rows decode into (`Record::fromRow`).
//
// Conditions join with AND; an order, a grouping or a selection replaces the one
// the request had. Arguments bind in the order of the SQL text: selection, joins,
// conditions, grouping, order.
template <typename Derived, typename Record>
class QueryRequest {
public:
    explicit QueryRequest(QString table)
        : m_table(std::move(table)) {}

    const QString& table() const { return m_table; }

    // The table name quoted as an identifier, for qualified column names.
    QString quotedTable() const { return Platform::Sql::quoteIdentifier(m_table); }
    // table.column, both quoted.
    QString qualified(const QString& column) const {
        return quotedTable() + QLatin1Char('.') + Platform::Sql::quoteIdentifier(column);
    }

    Derived filter(const QString& condition, std::vector<Platform::Sql::DatabaseValue> arguments = {}) const {
        Derived request = self();
        request.m_conditions << QStringLiteral("(%1)").arg(condition);
        request.m_conditionArguments.insert(request.m_conditionArguments.end(), arguments.begin(),
                                            arguments.end());
        return request;
    }

    Derived order(const QString& ordering) const {
        Derived request = self();
        request.m_ordering = ordering;
        return request;
    }

    Derived unordered() const { return order({}); }

    Derived group(const QString& grouping) const {
        Derived request = self();
        request.m_grouping = grouping;
        return request;
    }

    Derived select(const std::vector<SelectionColumn>& columns) const {
        Derived request = self();
        request.m_selection.clear();
        request.m_selectionArguments.clear();
        for (const SelectionColumn& column : columns) {
            request.m_selection << column.sql;
            request.m_selectionArguments.insert(request.m_selectionArguments.end(), column.arguments.begin(),
                                                column.arguments.end());
        }
        return request;
    }

    Derived select(const QString& selection) const {
        return select(std::vector<SelectionColumn>{{selection, {}}});
    }

    // Adds columns after the current selection.
    Derived annotated(const std::vector<SelectionColumn>& columns) const {
        Derived request = self();
        if (request.m_selection.isEmpty()) {
            request.m_selection << QStringLiteral("%1.*").arg(quotedTable());
        }
        for (const SelectionColumn& column : columns) {
            request.m_selection << column.sql;
            request.m_selectionArguments.insert(request.m_selectionArguments.end(), column.arguments.begin(),
                                                column.arguments.end());
        }
        return request;
    }

    // Appends a join clause ("LEFT JOIN outputFile ON ...") unless the request has it.
    Derived joining(const QString& clause) const {
        Derived request = self();
        if (!request.m_joins.contains(clause)) {
            request.m_joins << clause;
        }
        return request;
    }

    Derived limit(std::int64_t count) const {
        Derived request = self();
        request.m_limit = count;
        return request;
    }

    QString sql() const {
        QString text = QStringLiteral("SELECT ");
        text += m_selection.isEmpty() ? QStringLiteral("%1.*").arg(quotedTable())
                                      : m_selection.join(QStringLiteral(", "));
        text += QStringLiteral(" FROM ") + quotedTable();
        for (const QString& join : m_joins) {
            text += QLatin1Char(' ') + join;
        }
        if (!m_conditions.isEmpty()) {
            text += QStringLiteral(" WHERE ") + m_conditions.join(QStringLiteral(" AND "));
        }
        if (!m_grouping.isEmpty()) {
            text += QStringLiteral(" GROUP BY ") + m_grouping;
        }
        if (!m_ordering.isEmpty()) {
            text += QStringLiteral(" ORDER BY ") + m_ordering;
        }
        if (m_limit) {
            text += QStringLiteral(" LIMIT %1").arg(*m_limit);
        }
        return text;
    }

    Platform::Sql::StatementArguments arguments() const {
        std::vector<Platform::Sql::DatabaseValue> values = m_selectionArguments;
        values.insert(values.end(), m_conditionArguments.begin(), m_conditionArguments.end());
        return Platform::Sql::StatementArguments(std::move(values));
    }

    std::vector<Platform::Sql::Row> fetchRows(Platform::Sql::ReadOnlyDatabase db) const {
        return Platform::Sql::fetchAll(db, sql(), arguments());
    }

    std::vector<Record> fetchAll(Platform::Sql::ReadOnlyDatabase db) const {
        std::vector<Record> records;
        for (const Platform::Sql::Row& row : fetchRows(db)) {
            records.push_back(Record::fromRow(row));
        }
        return records;
    }

    std::optional<Record> fetchOne(Platform::Sql::ReadOnlyDatabase db) const {
        const auto row = Platform::Sql::fetchOne(db, limit(1).sql(), arguments());
        if (!row) {
            return std::nullopt;
        }
        return Record::fromRow(*row);
    }

    // The number of rows the request yields.
    std::int64_t fetchCount(Platform::Sql::ReadOnlyDatabase db) const {
        return Platform::Sql::fetchValue<std::int64_t>(
                   db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(unordered().sql()), arguments())
            .value_or(0);
    }

    // The first column of the first row; nullopt without a row or for NULL.
    template <typename T>
    std::optional<T> fetchValue(Platform::Sql::ReadOnlyDatabase db) const {
        return Platform::Sql::fetchValue<T>(db, limit(1).sql(), arguments());
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    QString m_table;
    QStringList m_selection;
    std::vector<Platform::Sql::DatabaseValue> m_selectionArguments;
    QStringList m_joins;
    QStringList m_conditions;
    std::vector<Platform::Sql::DatabaseValue> m_conditionArguments;
    QString m_grouping;
    QString m_ordering;
    std::optional<std::int64_t> m_limit;
};

// "column COLLATE localizedStandardCompare": the Finder-like order of names.
inline QString localizedOrdering(const QString& column) {
    return QStringLiteral("%1 COLLATE %2").arg(column, Platform::Sql::localizedStandardCollation);
}

} // namespace Keelstone
