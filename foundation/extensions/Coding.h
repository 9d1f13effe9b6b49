/*
 * Turns C++ values into a neutral QVariant tree and back through Codable specialisations, and
 * moves those trees to and from JSON or XML property-list bytes and files. Encoding runs value,
 * then Codable<T>::encode, then the encoder's encodeTree, then bytes, which can also be written to
 * a file or repaired into text. Decoding runs bytes or file, then decodeTree, then
 * Codable<T>::decode, which checks the tree's QVariant type and throws DecodingError on a
 * mismatch. Container specialisations recurse into their element's Codable, so vectors, lists,
 * string-keyed maps and optionals of codable values nest freely. Integers travel as signed 64-bit
 * numbers and are range-checked in both directions.
 */
#pragma once

#include "foundation/extensions/CodingErrors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace TessExtensions {

// How a value type is coded: its value tree (QVariant of maps, lists, texts, numbers, Booleans,
// bytes, dates; an invalid QVariant for null). Specialise for your own types:
//   template <> struct Codable<Shot> { static QVariant encode(const Shot&); static Shot decode(const
//   QVariant&); };
// decode throws DecodingError for a tree of the wrong shape.
template <class T>
struct Codable;

// A type counts as codable only when both directions exist. Every coder template and container
// specialisation requires this, so a missing specialisation fails at compile time rather than at
// run time.
template <class T>
concept CodableValue = requires(const T& value, const QVariant& tree) {
    { Codable<T>::encode(value) } -> std::convertible_to<QVariant>;
    { Codable<T>::decode(tree) } -> std::convertible_to<T>;
};

// The value under `key` of a keyed container; DecodingError when it is missing.
template <CodableValue T>
T decodeKey(const QVariantMap& container, const QString& key);

// JSON: texts as UTF-8, bytes as base64 texts, dates as ISO 8601 texts (UTC, milliseconds).
class JsonEncoder {
public:
    bool prettyPrinted = false;

    QByteArray encodeTree(const QVariant& tree) const;
    template <CodableValue T>
    QByteArray encode(const T& value) const {
        // The whole tree is built before any bytes are produced, so an EncodingError from a nested
        // value, such as an oversized unsigned integer, escapes before encodeTree runs.
        return encodeTree(Codable<T>::encode(value));
    }
    // Encodes, then writes the bytes straight to the file (not atomically), replacing it.
    // Nothing is written when encoding fails.
    template <CodableValue T>
    void write(const T& value, const QString& path) const;
    // The encoded bytes as text (ill-formed UTF-8 repaired).
    template <CodableValue T>
    QString json(const T& value) const;
};

class JsonDecoder {
public:
    QVariant decodeTree(const QByteArray& data) const;
    template <CodableValue T>
    T decode(const QByteArray& data) const {
        // Shape errors surface only in Codable<T>::decode, after the whole byte buffer has been
        // turned into a tree.
        return Codable<T>::decode(decodeTree(data));
    }
    // Reads the whole file, then decodes it. FileAccessError or DecodingError.
    template <CodableValue T>
    T decode(const QString& path) const;
    // The files in order; the first failure ends the operation with its error.
    template <CodableValue T>
    std::vector<T> decode(const QStringList& paths) const;
};

// XML property lists (the "-//Apple//DTD PLIST 1.0//EN" document type).
class PropertyListEncoder {
public:
    QByteArray encodeTree(const QVariant& tree) const;
    template <CodableValue T>
    QByteArray encode(const T& value) const {
        return encodeTree(Codable<T>::encode(value));
    }
    template <CodableValue T>
    void write(const T& value, const QString& path) const;
    template <CodableValue T>
    QString plist(const T& value) const;
};

// Containers nested more than 256 levels deep are refused with a DecodingError, as JSON nested
// more than Qt's parser allows (1,024 levels) is.
class PropertyListDecoder {
public:
    QVariant decodeTree(const QByteArray& data) const;
    template <CodableValue T>
    T decode(const QByteArray& data) const {
        return Codable<T>::decode(decodeTree(data));
    }
    template <CodableValue T>
    T decode(const QString& path) const;
    template <CodableValue T>
    std::vector<T> decode(const QStringList& paths) const;
};

namespace Detail {
QByteArray readWholeFile(const QString& path);
void writeWholeFile(const QByteArray& data, const QString& path);
QString repairedUtf8(const QByteArray& data);
// Declared [[noreturn]], so a decode function that calls it in a type check needs no return value
// after the call.
[[noreturn]] void typeMismatch(const char* expected, const QVariant& found);
std::int64_t integerValue(const QVariant& tree);
} // namespace Detail

// Value types.

template <>
struct Codable<QVariant> {
    // Passes the tree through unchanged in both directions, so a field of this type accepts any
    // subtree without checks.
    static QVariant encode(const QVariant& value) { return value; }
    static QVariant decode(const QVariant& tree) { return tree; }
};

template <>
struct Codable<bool> {
    static QVariant encode(bool value) { return value; }
    static bool decode(const QVariant& tree) {
        // Only a tree whose type is exactly Bool is accepted. A number 0 or 1, or the text "true",
        // is a mismatch even though QVariant::toBool would convert it.
        if (tree.metaType().id() != QMetaType::Bool) {
            Detail::typeMismatch("a Boolean", tree);
        }
        return tree.toBool();
    }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Codable<T> {
    static QVariant encode(T value) {
        // Only unsigned types at least 64 bits wide can exceed INT64_MAX; for narrower types the
        // check is compiled out. Example: a uint64_t of 2^63 is above 9223372036854775807 and
        // throws EncodingError.
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
                throw EncodingError(QStringLiteral("The number %1 is too large to encode.").arg(value));
            }
        }
        // Every integer is stored as qint64, whatever T's width.
        return QVariant::fromValue(static_cast<qint64>(value));
    }
    static T decode(const QVariant& tree) {
        const std::int64_t value = Detail::integerValue(tree);
        // std::in_range compares the signed 64-bit value with T's limits without sign-conversion
        // surprises. Decoding -1 into an unsigned type or 300 into int8_t throws instead of
        // wrapping.
        if (!std::in_range<T>(value)) {
            throw DecodingError(QStringLiteral("The number %1 does not fit the expected type.").arg(value));
        }
        return static_cast<T>(value);
    }
};

template <std::floating_point T>
struct Codable<T> {
    static QVariant encode(T value) { return static_cast<double>(value); }
    static T decode(const QVariant& tree) {
        // Integer-typed trees are accepted too, so a number written without a fraction still
        // decodes. Narrowing to float on return can lose precision.
        const int type = tree.metaType().id();
        if (type != QMetaType::Double && type != QMetaType::Float && type != QMetaType::LongLong &&
            type != QMetaType::Int && type != QMetaType::ULongLong && type != QMetaType::UInt) {
            Detail::typeMismatch("a number", tree);
        }
        return static_cast<T>(tree.toDouble());
    }
};

template <>
struct Codable<QString> {
    static QVariant encode(const QString& value) { return value; }
    static QString decode(const QVariant& tree) {
        // Only a QString tree passes; bytes and numbers are not converted to text.
        if (tree.metaType().id() != QMetaType::QString) {
            Detail::typeMismatch("a text", tree);
        }
        return tree.toString();
    }
};

template <>
struct Codable<QByteArray> {
    static QVariant encode(const QByteArray& value) { return value; }
    static QByteArray decode(const QVariant& tree);
};

template <>
struct Codable<QDateTime> {
    static QVariant encode(const QDateTime& value) { return value; }
    static QDateTime decode(const QVariant& tree);
};

template <CodableValue T>
struct Codable<std::optional<T>> {
    static QVariant encode(const std::optional<T>& value) {
        // An absent optional becomes an invalid QVariant, which is the tree's null.
        return value ? Codable<T>::encode(*value) : QVariant();
    }
    static std::optional<T> decode(const QVariant& tree) {
        // Both an invalid QVariant and a valid but null one decode as absent. Any other tree must
        // decode as T, so a present value of the wrong shape still throws.
        if (!tree.isValid() || tree.isNull()) {
            return std::nullopt;
        }
        return Codable<T>::decode(tree);
    }
};

template <CodableValue T>
struct Codable<std::vector<T>> {
    static QVariant encode(const std::vector<T>& values) {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(values.size()));
        for (const auto& value : values) {
            list.append(Codable<T>::encode(value));
        }
        return list;
    }
    static std::vector<T> decode(const QVariant& tree) {
        // Only a QVariantList is accepted; a QStringList tree is rejected even though toList could
        // convert it.
        if (tree.metaType().id() != QMetaType::QVariantList) {
            Detail::typeMismatch("a list", tree);
        }
        std::vector<T> values;
        for (const QVariant& element : tree.toList()) {
            // The first element that fails to decode throws, and the partly filled vector is
            // discarded.
            values.push_back(Codable<T>::decode(element));
        }
        return values;
    }
};

template <CodableValue T>
struct Codable<QList<T>> {
    static QVariant encode(const QList<T>& values) {
        // Copies the elements into a std::vector once so that the list encoding is shared with
        // std::vector.
        return Codable<std::vector<T>>::encode(std::vector<T>(values.begin(), values.end()));
    }
    static QList<T> decode(const QVariant& tree) {
        const auto values = Codable<std::vector<T>>::decode(tree);
        return QList<T>(values.begin(), values.end());
    }
};

template <CodableValue T>
struct Codable<std::map<QString, T>> {
    static QVariant encode(const std::map<QString, T>& values) {
        // QVariantMap keeps its keys sorted, as std::map does, so the tree holds the keys in key
        // order.
        QVariantMap map;
        for (const auto& [key, value] : values) {
            map.insert(key, Codable<T>::encode(value));
        }
        return map;
    }
    static std::map<QString, T> decode(const QVariant& tree) {
        // Only a QVariantMap is accepted; a QVariantHash tree is a mismatch.
        if (tree.metaType().id() != QMetaType::QVariantMap) {
            Detail::typeMismatch("a keyed container", tree);
        }
        std::map<QString, T> values;
        const QVariantMap map = tree.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Keys from a QVariantMap are already unique, so emplace never skips an entry.
            values.emplace(it.key(), Codable<T>::decode(it.value()));
        }
        return values;
    }
};

template <CodableValue T>
struct Codable<QMap<QString, T>> {
    static QVariant encode(const QMap<QString, T>& values) {
        return Codable<std::map<QString, T>>::encode(values.toStdMap());
    }
    static QMap<QString, T> decode(const QVariant& tree) {
        return QMap<QString, T>(Codable<std::map<QString, T>>::decode(tree));
    }
};

// Templates.

template <CodableValue T>
T decodeKey(const QVariantMap& container, const QString& key) {
    // A key that is present with a null value is found and handed to Codable<T>::decode. An
    // optional field then reads as absent, while a required one throws a type mismatch instead of
    // the missing-key error.
    const auto found = container.constFind(key);
    if (found == container.constEnd()) {
        throw DecodingError(QStringLiteral("No value associated with key \"%1\".").arg(key));
    }
    return Codable<T>::decode(found.value());
}

template <CodableValue T>
void JsonEncoder::write(const T& value, const QString& path) const {
    // writeWholeFile runs only after encode returns, so a throwing encode leaves any existing file
    // untouched.
    Detail::writeWholeFile(encode(value), path);
}

template <CodableValue T>
QString JsonEncoder::json(const T& value) const {
    return Detail::repairedUtf8(encode(value));
}

template <CodableValue T>
T JsonDecoder::decode(const QString& path) const {
    return decode<T>(Detail::readWholeFile(path));
}

template <CodableValue T>
std::vector<T> JsonDecoder::decode(const QStringList& paths) const {
    std::vector<T> values;
    for (const QString& path : paths) {
        // The result follows the order of the paths. The first path that fails to read or decode
        // throws, and the values decoded so far are dropped.
        values.push_back(decode<T>(path));
    }
    return values;
}

template <CodableValue T>
void PropertyListEncoder::write(const T& value, const QString& path) const {
    Detail::writeWholeFile(encode(value), path);
}

template <CodableValue T>
QString PropertyListEncoder::plist(const T& value) const {
    return Detail::repairedUtf8(encode(value));
}

template <CodableValue T>
T PropertyListDecoder::decode(const QString& path) const {
    return decode<T>(Detail::readWholeFile(path));
}

template <CodableValue T>
std::vector<T> PropertyListDecoder::decode(const QStringList& paths) const {
    std::vector<T> values;
    for (const QString& path : paths) {
        // Same order and first-failure rule as the JSON decoder's list of files.
        values.push_back(decode<T>(path));
    }
    return values;
}

} // namespace TessExtensions
