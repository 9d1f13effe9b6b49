/*
 * Converts C++ values to and from Apple event descriptors through one customisation point,
 * DescriptorConversion<T>, which the free functions descriptorType, toDescriptor and
 * fromDescriptor forward to. Specialisations cover descriptors themselves, six basic kinds plus
 * int, byte strings, lists, optionals, raw-value enumerations, and any type with its own three
 * members; lists, optionals and enumerations convert by calling the free functions for their
 * element, wrapped or raw type. Reading returns an empty optional on mismatch rather than
 * throwing, while writing may throw DescriptorConversionError. The basic kinds share process-wide
 * atomic type settings that the text, date and file-URL readers compare against.
 */
#pragma once

#include "capture_one/corvane/DescriptorConversionError.h"
#include "capture_one/corvane/DescriptorOperations.h"
#include "capture_one/corvane/DescriptorType.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <concepts>
#include <optional>
#include <type_traits>

namespace Corvane {

// How a type converts to and from descriptors. Specialise it, or give the type the
// three members `static DescriptorType descriptorType()`, `AppleEventDescriptor
// toDescriptor() const` and `static std::optional<T> fromDescriptor(const
// AppleEventDescriptor&)`.
template <typename T>
struct DescriptorConversion {};

// A type whose values convert to and from descriptors.
template <typename T>
concept AppleEventDescriptorRepresentable = requires(const T& value, const AppleEventDescriptor& descriptor) {
    { DescriptorConversion<T>::descriptorType() } -> std::same_as<DescriptorType>;
    { DescriptorConversion<T>::toDescriptor(value) } -> std::same_as<AppleEventDescriptor>;
    { DescriptorConversion<T>::fromDescriptor(descriptor) } -> std::same_as<std::optional<T>>;
};

// Marks the six basic kinds (text, date, Boolean, real, file URL, integer).
template <typename T>
inline constexpr bool isAppleEventDescriptorType = false;

// Needs both a conversion and the marker; int, lists and optionals convert but are not marked, so
// only the six listed kinds satisfy it.
template <typename T>
concept AppleEventDescriptorType = AppleEventDescriptorRepresentable<T> && isAppleEventDescriptorType<T>;

template <AppleEventDescriptorRepresentable T>
DescriptorType descriptorType() {
    return DescriptorConversion<T>::descriptorType();
}

// Inside the specialisations these are called as ::Corvane::toDescriptor and so on, because an
// unqualified name there would find the struct's own static member of the same name.
template <AppleEventDescriptorRepresentable T>
AppleEventDescriptor toDescriptor(const T& value) {
    return DescriptorConversion<T>::toDescriptor(value);
}

template <AppleEventDescriptorRepresentable T>
std::optional<T> fromDescriptor(const AppleEventDescriptor& descriptor) {
    return DescriptorConversion<T>::fromDescriptor(descriptor);
}

// Types that carry their own conversion.
template <typename T>
concept HasOwnDescriptorConversion = requires(const T& value, const AppleEventDescriptor& descriptor) {
    { T::descriptorType() } -> std::same_as<DescriptorType>;
    { value.toDescriptor() } -> std::same_as<AppleEventDescriptor>;
    { T::fromDescriptor(descriptor) } -> std::same_as<std::optional<T>>;
};

// Any type with the three members picks up this conversion with no specialisation of its own.
template <HasOwnDescriptorConversion T>
struct DescriptorConversion<T> {
    static DescriptorType descriptorType() { return T::descriptorType(); }
    static AppleEventDescriptor toDescriptor(const T& value) { return value.toDescriptor(); }
    static std::optional<T> fromDescriptor(const AppleEventDescriptor& descriptor) {
        return T::fromDescriptor(descriptor);
    }
};

// A descriptor passes through unchanged, so argument lists may mix ready-made
// descriptors with values.
template <>
struct DescriptorConversion<AppleEventDescriptor> {
    // Reports unknown because any descriptor passes; reading never fails.
    static DescriptorType descriptorType() { return DescriptorType::unknown; }
    static AppleEventDescriptor toDescriptor(const AppleEventDescriptor& value) { return value; }
    static std::optional<AppleEventDescriptor> fromDescriptor(const AppleEventDescriptor& descriptor) {
        return descriptor;
    }
};

// Each basic kind keeps its descriptor type in a process-wide setting, the table's value
// from the start; the text, date and file-URL readers compare with its current value.
// Atomic: whoever changes a setting may do so while any thread converts.
template <>
struct DescriptorConversion<QString> {
    static inline std::atomic<DescriptorType> type{DescriptorType::string};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const QString& value) {
        return AppleEventDescriptor::string(value);
    }
    static std::optional<QString> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // The reader needs an exact match with the current setting, so changing it makes
        // descriptors of the old type stop reading as text.
        if (typeOfDescriptor(descriptor) != descriptorType()) {
            return std::nullopt;
        }
        return descriptor.stringValue();
    }
};

template <>
struct DescriptorConversion<QDateTime> {
    static inline std::atomic<DescriptorType> type{DescriptorType::date};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const QDateTime& value) {
        return AppleEventDescriptor::date(value);
    }
    static std::optional<QDateTime> fromDescriptor(const AppleEventDescriptor& descriptor) {
        if (typeOfDescriptor(descriptor) != descriptorType()) {
            return std::nullopt;
        }
        return descriptor.dateValue();
    }
};

template <>
struct DescriptorConversion<bool> {
    static inline std::atomic<DescriptorType> type{DescriptorType::boolean};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const bool& value) {
        return AppleEventDescriptor::boolean(value);
    }
    static std::optional<bool> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // Reading ignores the setting and accepts the boolean, true and false descriptor types.
        switch (typeOfDescriptor(descriptor)) {
        case DescriptorType::boolean:
        case DescriptorType::true_:
        case DescriptorType::false_:
            return descriptor.booleanValue();
        default:
            return std::nullopt;
        }
    }
};

template <>
struct DescriptorConversion<double> {
    static inline std::atomic<DescriptorType> type{DescriptorType::double_};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const double& value) {
        return AppleEventDescriptor::real(value);
    }
    static std::optional<double> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // An int32 descriptor also reads as a real; the setting is not consulted when reading.
        switch (typeOfDescriptor(descriptor)) {
        case DescriptorType::int32:
        case DescriptorType::double_:
            return descriptor.doubleValue();
        default:
            return std::nullopt;
        }
    }
};

template <>
struct DescriptorConversion<QUrl> {
    static inline std::atomic<DescriptorType> type{DescriptorType::fileURL};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const QUrl& value) {
        return AppleEventDescriptor::fileURL(value);
    }
    static std::optional<QUrl> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // A descriptor of the file-URL type is read as a URL first; otherwise any descriptor that
        // yields a string value becomes a local-file URL built from that text.
        if (typeOfDescriptor(descriptor) == descriptorType()) {
            if (auto url = descriptor.fileURLValue()) {
                return url;
            }
        }
        if (const auto text = descriptor.stringValue()) {
            return QUrl::fromLocalFile(*text);
        }
        return std::nullopt;
    }
};

// Integers are 64-bit values that travel as 32-bit descriptors: writing one beyond
// 32 bits throws DescriptorConversionError; a real reads as its truncation toward
// zero when it is finite and fits 64 bits.
template <>
struct DescriptorConversion<qint64> {
    static inline std::atomic<DescriptorType> type{DescriptorType::int32};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const qint64& value) { return int32Descriptor(value); }
    static std::optional<qint64> fromDescriptor(const AppleEventDescriptor& descriptor) {
        switch (typeOfDescriptor(descriptor)) {
        case DescriptorType::int32:
            if (const auto value = descriptor.int32Value()) {
                return qint64(*value);
            }
            return std::nullopt;
        case DescriptorType::double_: {
            const auto value = descriptor.doubleValue();
            // 2^63 is exact as a double; the range is [-2^63, 2^63).
            constexpr double limit = 9223372036854775808.0;
            // Rejects NaN and infinities; the upper bound is exclusive because the largest qint64
            // is 2^63 - 1, while -2^63 itself fits.
            if (!value || !std::isfinite(*value) || *value < -limit || *value >= limit) {
                return std::nullopt;
            }
            // Truncation toward zero: 3.9 reads as 3 and -3.9 as -3.
            return qint64(std::trunc(*value));
        }
        default:
            return std::nullopt;
        }
    }
};

template <>
struct DescriptorConversion<int> {
    // Shares qint64's setting, so changing that setting changes what int reports too.
    static DescriptorType descriptorType() { return DescriptorConversion<qint64>::descriptorType(); }
    static AppleEventDescriptor toDescriptor(const int& value) { return int32Descriptor(value); }
    static std::optional<int> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // Reads as qint64, then range-checks: a real of 3e9 reads as 3000000000 but exceeds
        // 2147483647, so no int results.
        const auto value = DescriptorConversion<qint64>::fromDescriptor(descriptor);
        if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return int(*value);
    }
};

template <>
inline constexpr bool isAppleEventDescriptorType<QString> = true;
template <>
inline constexpr bool isAppleEventDescriptorType<QDateTime> = true;
template <>
inline constexpr bool isAppleEventDescriptorType<bool> = true;
template <>
inline constexpr bool isAppleEventDescriptorType<double> = true;
template <>
inline constexpr bool isAppleEventDescriptorType<QUrl> = true;
template <>
inline constexpr bool isAppleEventDescriptorType<qint64> = true;

// A byte string reads as the descriptor's raw bytes; it has no descriptor form.
template <>
struct DescriptorConversion<QByteArray> {
    static DescriptorType descriptorType() { return DescriptorType::unknown; }
    static AppleEventDescriptor toDescriptor(const QByteArray&) {
        throw DescriptorConversionError::noDescriptorForm(QStringLiteral("byte string"));
    }
    static std::optional<QByteArray> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // No type check: any descriptor yields its raw bytes.
        return descriptor.data();
    }
};

// A list reads item by item, leaving out the items its element type cannot read.
template <AppleEventDescriptorRepresentable Element>
struct DescriptorConversion<QList<Element>> {
    static DescriptorType descriptorType() { return DescriptorType::list; }
    static AppleEventDescriptor toDescriptor(const QList<Element>& values) {
        AppleEventDescriptor list = AppleEventDescriptor::listDescriptor();
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Descriptor list positions start at 1, so element i goes to position i + 1.
            list.insertDescriptor(::Corvane::toDescriptor(values[i]), i + 1);
        }
        return list;
    }
    static std::optional<QList<Element>> fromDescriptor(const AppleEventDescriptor& descriptor) {
        if (typeOfDescriptor(descriptor) != DescriptorType::list) {
            return std::nullopt;
        }
        QList<Element> result;
        // Positions run from 1 to numberOfItems inclusive; an empty list reads as an empty QList,
        // not as no value.
        for (qsizetype i = 1; i <= descriptor.numberOfItems(); ++i) {
            const auto item = descriptor.descriptorAtIndex(i);
            if (!item) {
                continue;
            }
            // An item the element type rejects is dropped without error, so a text item and an
            // int32 item read as QList<QString> give one element.
            if (auto value = ::Corvane::fromDescriptor<Element>(*item)) {
                result.append(std::move(*value));
            }
        }
        return result;
    }
};

// An empty optional travels as the missing value; reading goes through the wrapped
// type, so the missing value reads as an empty optional only where that type reads it.
template <AppleEventDescriptorRepresentable Wrapped>
struct DescriptorConversion<std::optional<Wrapped>> {
    static DescriptorType descriptorType() { return ::Corvane::descriptorType<Wrapped>(); }
    static AppleEventDescriptor toDescriptor(const std::optional<Wrapped>& value) {
        // An empty optional writes missingValue() in place of any wrapped form.
        return value ? ::Corvane::toDescriptor(*value) : missingValue();
    }
    static std::optional<std::optional<Wrapped>> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // On success the inner optional is always filled; if the wrapped type rejects the
        // descriptor, the outer optional is empty.
        auto value = ::Corvane::fromDescriptor<Wrapped>(descriptor);
        if (!value) {
            return std::nullopt;
        }
        return std::optional<Wrapped>(std::move(*value));
    }
};

// Enumerations with a raw value: specialise RawValueTraits with `using RawValue`,
// `static RawValue rawValue(E)` and `static std::optional<E> fromRawValue(const RawValue&)`.
template <typename E>
struct RawValueTraits;

// Besides the traits, the raw value type must itself convert to descriptors, since conversion goes
// through it.
template <typename E>
concept RawRepresentable = std::is_enum_v<E> &&
    requires(E value, const typename RawValueTraits<E>::RawValue& raw) {
    { RawValueTraits<E>::rawValue(value) } -> std::convertible_to<typename RawValueTraits<E>::RawValue>;
    { RawValueTraits<E>::fromRawValue(raw) } -> std::same_as<std::optional<E>>;
} && AppleEventDescriptorRepresentable<typename RawValueTraits<E>::RawValue>;

template <RawRepresentable E>
struct DescriptorConversion<E> {
    using RawValue = typename RawValueTraits<E>::RawValue;
    static DescriptorType descriptorType() { return ::Corvane::descriptorType<RawValue>(); }
    static AppleEventDescriptor toDescriptor(const E& value) {
        return ::Corvane::toDescriptor<RawValue>(RawValueTraits<E>::rawValue(value));
    }
    static std::optional<E> fromDescriptor(const AppleEventDescriptor& descriptor) {
        // Reading has two stages: the raw value must read first, then fromRawValue must recognise
        // it; a well-formed raw value with no matching enumerator still gives no value.
        const auto raw = ::Corvane::fromDescriptor<RawValue>(descriptor);
        if (!raw) {
            return std::nullopt;
        }
        return RawValueTraits<E>::fromRawValue(*raw);
    }
};

} // namespace Corvane
