#pragma once

#include "app/data/queries/SortOrder.h"
#include "platform/sql/DatabaseValue.h"
#include "platform/sql/Row.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Tessery {

// One term of a request's ORDER BY as the rows' result columns name it.
struct SortTerm {
    QString column;
    SortOrder order = SortOrder::forward;
};

// A row's values of the sort terms' columns, in the terms' order.
using SortKey = std::vector<Platform::Sql::DatabaseValue>;

// The row's values of the terms' columns.
SortKey sortKey(const std::vector<SortTerm>& terms, const Platform::Sql::Row& row);

// SQLite's order of two values under the tables' collation: NULL, then numbers by
// value, then text in the localized standard order, then blobs bytewise.
int compareSortValues(const Platform::Sql::DatabaseValue& left, const Platform::Sql::DatabaseValue& right);

// Whether the row with `key` and `id` comes before the row with `otherKey` and
// `otherID` under `terms`, rows equal under them in the order of their ids (as the
// requests that end their ORDER BY with the id give them).
bool sortsBefore(const std::vector<SortTerm>& terms, const SortKey& key, std::int64_t id,
                 const SortKey& otherKey, std::int64_t otherID);
// The same for keys given as their first value, one value per term.
bool sortsBefore(const std::vector<SortTerm>& terms, const Platform::Sql::DatabaseValue* key, std::int64_t id,
                 const Platform::Sql::DatabaseValue* otherKey, std::int64_t otherID);

// The terms of a sort order of comparators over a request's result columns.
template <typename Comparator>
std::vector<SortTerm> sortTerms(const std::vector<Comparator>& sortOrder) {
    std::vector<SortTerm> terms;
    terms.reserve(sortOrder.size());
    for (const Comparator& comparator : sortOrder) {
        terms.push_back({comparator.column.name, comparator.order});
    }
    return terms;
}

} // namespace Tessery
