#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"
#include "foundation/extensions/Coding.h"

#include <array>
#include <optional>
#include <utility>

namespace CaptureOne {

// An enumeration of the model whose raw value is its serialised form: its
// Corvane::RawValueTraits also name the type for error texts (`typeName`).
template <typename E>
concept CodableRawValue = Corvane::RawRepresentable<E> && requires {
    { Corvane::RawValueTraits<E>::typeName } -> std::convertible_to<const char*>;
};

namespace Detail {

// Lookups in a table of (case, raw value) rows.
template <typename E, typename Raw, std::size_t N>
Raw rawValueIn(const std::array<std::pair<E, Raw>, N>& table, E value) {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value) {
            return raw;
        }
    }
    return Raw();
}

template <typename E, typename Raw, std::size_t N, typename Key>
std::optional<E> caseIn(const std::array<std::pair<E, Raw>, N>& table, const Key& raw) {
    for (const auto& [candidate, candidateRaw] : table) {
        if (candidateRaw == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString invalidRawValueText(const char* typeName, const QVariant& raw);

} // namespace Detail

} // namespace CaptureOne

namespace TessExtensions {

// A single value, the raw value; any other raw value is corrupt data.
template <CaptureOne::CodableRawValue E>
struct Codable<E> {
    using Traits = Corvane::RawValueTraits<E>;
    using RawValue = typename Traits::RawValue;

    static QVariant encode(E value) { return Codable<RawValue>::encode(Traits::rawValue(value)); }
    static E decode(const QVariant& tree) {
        const RawValue raw = Codable<RawValue>::decode(tree);
        if (const auto value = Traits::fromRawValue(raw)) {
            return *value;
        }
        throw DecodingError(CaptureOne::Detail::invalidRawValueText(Traits::typeName, tree));
    }
};

} // namespace TessExtensions
