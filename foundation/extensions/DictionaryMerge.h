#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <concepts>
#include <ranges>

namespace TessExtensions {

namespace Detail {

// A value that is a collection without elements. A QVariant is looked at when the merge runs: it is
// empty when it holds an empty text, bytes, list or map; a value that is no collection never is.
inline bool isEmptyValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    case QMetaType::QStringList:
        return value.toStringList().isEmpty();
    case QMetaType::QVariantList:
        return value.toList().isEmpty();
    case QMetaType::QVariantMap:
        return value.toMap().isEmpty();
    case QMetaType::QVariantHash:
        return value.toHash().isEmpty();
    default:
        return false;
    }
}

template <class Value>
bool isEmptyValue(const Value& value) {
    if constexpr (std::ranges::range<Value>) {
        return std::ranges::empty(value);
    } else if constexpr (requires { value.isEmpty(); }) {
        return value.isEmpty();
    } else {
        return false;
    }
}

template <class Iterator>
decltype(auto) keyOf(const Iterator& it) {
    if constexpr (requires { it.key(); }) {
        return it.key();
    } else {
        return (it->first);
    }
}

template <class Iterator>
decltype(auto) valueOf(const Iterator& it) {
    if constexpr (requires { it.value(); }) {
        return it.value();
    } else {
        return (it->second);
    }
}

} // namespace Detail

// Adds the other's keys that the receiver lacks, and replaces the receiver's empty values (an empty
// collection) with the other's; every other value of the receiver stays. Works on std::map,
// std::unordered_map, QMap and QHash, with collection values or QVariant values.
template <class Map>
void merge(Map& receiver, const Map& other) {
    for (auto it = other.begin(); it != other.end(); ++it) {
        const auto& key = Detail::keyOf(it);
        auto found = receiver.find(key);
        if (found == receiver.end()) {
            if constexpr (requires { it.key(); }) {
                receiver.insert(key, Detail::valueOf(it));
            } else {
                receiver.emplace(key, Detail::valueOf(it));
            }
        } else if (Detail::isEmptyValue(Detail::valueOf(found))) {
            Detail::valueOf(found) = Detail::valueOf(it);
        }
    }
}

template <class Map>
Map merging(const Map& receiver, const Map& other) {
    Map copy = receiver;
    merge(copy, other);
    return copy;
}

} // namespace TessExtensions
