#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace TessExtensions {

// The element at index modulo count. The collection must not be empty and the index not negative.
template <class Collection>
decltype(auto) loopingElement(Collection& collection, qsizetype index) {
    const auto count = static_cast<qsizetype>(std::size(collection));
    return collection[static_cast<std::size_t>(index % count)];
}

// The element at index, or absent when the index lies outside the collection.
template <class Collection>
auto safeElement(const Collection& collection, qsizetype index)
    -> std::optional<std::remove_cvref_t<decltype(collection[0])>> {
    if (index < 0 || index >= static_cast<qsizetype>(std::size(collection))) {
        return std::nullopt;
    }
    return collection[static_cast<std::size_t>(index)];
}

template <class Collection>
bool isValidIndex(const Collection& collection, qsizetype index) {
    return index >= 0 && index < static_cast<qsizetype>(std::size(collection));
}

// With orGreater: the index is the last or beyond it; without: exactly the last.
template <class Collection>
bool isLastIndex(const Collection& collection, qsizetype index, bool orGreater) {
    const auto count = static_cast<qsizetype>(std::size(collection));
    return orGreater ? index + 1 >= count : index + 1 == count;
}

// With orLess: the index is the first or before it; without: exactly the first.
template <class Collection>
bool isFirstIndex(const Collection&, qsizetype index, bool orLess) {
    return orLess ? index <= 0 : index == 0;
}

template <class Collection>
bool isNotEmpty(const Collection& collection) {
    return std::begin(collection) != std::end(collection);
}

// Stops calling the predicate at the first element it accepts; exceptions pass through.
template <class Sequence, class Predicate>
bool anySatisfy(const Sequence& sequence, Predicate&& predicate) {
    for (const auto& element : sequence) {
        if (predicate(element)) {
            return true;
        }
    }
    return false;
}

// Sorts by the position of each element's first equal in `order`. Elements missing from the order
// go to the start (unknownToStart) or to the end.
template <class T>
void sort(std::vector<T>& elements, const std::vector<T>& order, bool unknownToStart) {
    const auto unknownRank = unknownToStart ? std::size_t{0} : elements.size();
    const auto rank = [&](const T& element) {
        const auto found = std::find(order.begin(), order.end(), element);
        return found == order.end() ? unknownRank : static_cast<std::size_t>(found - order.begin());
    };
    std::vector<std::pair<std::size_t, T>> ranked;
    ranked.reserve(elements.size());
    for (auto& element : elements) {
        ranked.emplace_back(rank(element), std::move(element));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        elements[i] = std::move(ranked[i].second);
    }
}

template <class T>
std::vector<T> sorted(std::vector<T> elements, const std::vector<T>& order, bool unknownToStart) {
    sort(elements, order, unknownToStart);
    return elements;
}

// (min, max) of the sequence, absent when it is empty.
template <class Sequence>
auto range(const Sequence& sequence)
    -> std::optional<std::pair<std::ranges::range_value_t<Sequence>, std::ranges::range_value_t<Sequence>>> {
    auto it = std::begin(sequence);
    const auto end = std::end(sequence);
    if (it == end) {
        return std::nullopt;
    }
    auto low = *it;
    auto high = *it;
    for (++it; it != end; ++it) {
        if (*it < low) {
            low = *it;
        }
        if (high < *it) {
            high = *it;
        }
    }
    return std::make_pair(low, high);
}

// An optional gives itself as an optional: the one adopter of this protocol here.
template <class T>
const std::optional<T>& asOptional(const std::optional<T>& value) {
    return value;
}

template <class T>
concept OptionalConvertible = requires(const T& value) {
    {asOptional(value)};
};

// The present values in order; the absent ones dropped.
template <class Sequence>
requires OptionalConvertible<std::ranges::range_value_t<Sequence>>
auto compacted(const Sequence& sequence) {
    using Wrapped = typename std::remove_cvref_t<decltype(asOptional(*std::begin(sequence)))>::value_type;
    std::vector<Wrapped> result;
    for (const auto& element : sequence) {
        if (const auto& value = asOptional(element)) {
            result.push_back(*value);
        }
    }
    return result;
}

} // namespace TessExtensions
