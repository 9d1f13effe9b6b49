#pragma once

#include <QHashFunctions>
#include <concepts>
#include <cstdint>

namespace Tessery {

// The direction of one sort term.
enum class SortOrder : std::int8_t {
    forward,
    reverse,
};

inline size_t qHash(SortOrder order, size_t seed = 0) {
    return ::qHash(static_cast<int>(order), seed);
}

// A record type that names the columns a list of it can be ordered by.
template <typename Record>
concept ColumnsDefined = requires(const typename Record::Columns& column) {
    { qHash(column, size_t{0}) } -> std::convertible_to<size_t>;
    { column == column } -> std::convertible_to<bool>;
};

} // namespace Tessery
