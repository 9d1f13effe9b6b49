#pragma once

#include "app/data/queries/SortOrder.h"

#include <QHashFunctions>
#include <compare>

namespace Tessery {

// A table's chosen sort column and direction over `Record`. It orders database
// requests only: compared in RAM, any two records are ordered the same, so a
// stable sort with it keeps a list as it was.
template <ColumnsDefined Record>
struct ColumnComparator {
    typename Record::Columns column;
    SortOrder order = SortOrder::forward;

    std::weak_ordering operator()(const Record&, const Record&) const {
        return std::weak_ordering::equivalent;
    }

    friend bool operator==(const ColumnComparator&, const ColumnComparator&) = default;
};

template <ColumnsDefined Record>
size_t qHash(const ColumnComparator<Record>& comparator, size_t seed = 0) {
    return qHashMulti(seed, comparator.column, comparator.order);
}

} // namespace Tessery
