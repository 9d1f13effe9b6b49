#pragma once

#include "app/data/queries/SortOrder.h"
#include "platform/sql/SqlNames.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <compare>
#include <vector>

namespace Tessery {

// A sort column and direction over a record whose columns are either columns of
// the request's table or result columns (counts, per-pattern "Processed_"
// columns). Like ColumnComparator it orders database requests only.
template <typename Record>
requires ColumnsDefined<Record> && requires(const typename Record::Columns& column) {
    { column.name } -> std::convertible_to<QString>;
    { column.isDynamic } -> std::convertible_to<bool>;
}
struct DynamicColumnComparator {
    typename Record::Columns column;
    SortOrder order = SortOrder::forward;

    std::weak_ordering operator()(const Record&, const Record&) const {
        return std::weak_ordering::equivalent;
    }

    // The ORDER BY term over `table`: a table column qualified by the table, a
    // result column by its bare name; both quoted, so that no pattern name can
    // change the statement. Every term compares under the localized collation
    // (which leaves numbers to compare by value).
    QString orderingTerm(const QString& table) const { return orderingTermOf(column.expression(table)); }
    // The same term over `expression` in place of the column.
    QString orderingTermOf(const QString& expression) const {
        return expression + QStringLiteral(" COLLATE ") +
               Platform::Sql::quoteIdentifier(Platform::Sql::localizedStandardCollation) +
               (order == SortOrder::forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }

    friend bool operator==(const DynamicColumnComparator&, const DynamicColumnComparator&) = default;
};

template <typename Record>
size_t qHash(const DynamicColumnComparator<Record>& comparator, size_t seed = 0) {
    return qHashMulti(seed, comparator.column, comparator.order);
}

// The ORDER BY clause of a sort order, without the keywords; the first comparator
// is the primary key. Empty for an empty sort order.
template <typename Record>
QString orderingTerms(const std::vector<DynamicColumnComparator<Record>>& sortOrder, const QString& table) {
    QStringList terms;
    for (const auto& comparator : sortOrder) {
        terms << comparator.orderingTerm(table);
    }
    return terms.join(QStringLiteral(", "));
}

} // namespace Tessery
