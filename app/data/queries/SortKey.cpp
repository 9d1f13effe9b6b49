/*
 * Builds and compares the sort keys that let kept rows be placed without running SQL. sortKey
 * copies a row's value for each term's column. compareSortValues orders two values by storage
 * class, then within the class. sortsBefore walks the terms in turn, inverting a reverse term's
 * result, and breaks full ties by id, as requests that end their ORDER BY with the id do.
 */
#include "app/data/queries/SortKey.h"

#include "platform/core/LocalizedCompare.h"

#include <algorithm>
#include <cstring>

namespace Tessery {

using Platform::Sql::DatabaseValue;

SortKey sortKey(const std::vector<SortTerm>& terms, const Platform::Sql::Row& row) {
    SortKey key;
    key.reserve(terms.size());
    for (const SortTerm& term : terms) {
        key.push_back(row.value(term.column));
    }
    return key;
}

int compareSortValues(const DatabaseValue& left, const DatabaseValue& right) {
    // Class rank: null 0, integer or real 1, text 2, anything else 3, so the integer 5 sorts
    // before any text, even "1".
    const auto rank = [](const DatabaseValue& value) {
        const auto& storage = value.storage();
        if (value.isNull()) {
            return 0;
        }
        if (std::holds_alternative<std::int64_t>(storage) || std::holds_alternative<double>(storage)) {
            return 1;
        }
        return std::holds_alternative<QString>(storage) ? 2 : 3;
    };
    const int leftRank = rank(left);
    const int rightRank = rank(right);
    if (leftRank != rightRank) {
        return leftRank < rightRank ? -1 : 1;
    }
    const auto& a = left.storage();
    const auto& b = right.storage();
    switch (leftRank) {
    case 1: {
        const auto* leftInteger = std::get_if<std::int64_t>(&a);
        const auto* rightInteger = std::get_if<std::int64_t>(&b);
        // Two integers compare exactly; a mix with a real goes through double, so 3 and 3.0 are
        // equal.
        if (leftInteger && rightInteger) {
            return *leftInteger < *rightInteger ? -1 : *leftInteger > *rightInteger ? 1 : 0;
        }
        const double x = leftInteger ? double(*leftInteger) : std::get<double>(a);
        const double y = rightInteger ? double(*rightInteger) : std::get<double>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2:
        return Platform::localizedStandardCompare(std::get<QString>(a), std::get<QString>(b));
    case 3: {
        const QByteArray& x = std::get<QByteArray>(a);
        const QByteArray& y = std::get<QByteArray>(b);
        // Bytes up to the shorter length decide first, then the shorter blob comes first. The
        // memcmp result is passed on as is, so only its sign counts.
        const int common =
            std::memcmp(x.constData(), y.constData(), std::size_t(std::min(x.size(), y.size())));
        return common != 0 ? common : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    default:
        return 0;
    }
}

bool sortsBefore(const std::vector<SortTerm>& terms, const SortKey& key, std::int64_t id,
                 const SortKey& otherKey, std::int64_t otherID) {
    return sortsBefore(terms, key.data(), id, otherKey.data(), otherID);
}

bool sortsBefore(const std::vector<SortTerm>& terms, const DatabaseValue* key, std::int64_t id,
                 const DatabaseValue* otherKey, std::int64_t otherID) {
    for (std::size_t index = 0; index < terms.size(); ++index) {
        const int order = compareSortValues(key[index], otherKey[index]);
        // The first term that differs decides: under a reverse term, an order of -1 gives false.
        if (order != 0) {
            return terms[index].order == SortOrder::forward ? order < 0 : order > 0;
        }
    }
    return id < otherID;
}

} // namespace Tessery
