#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"
#include "capture_one/corvane/CodingKey.h"
#include "capture_one/corvane/DecodingError.h"
#include "capture_one/corvane/DescriptorProxy.h"
#include "capture_one/corvane/DescriptorWrapper.h"

#include <QVariantMap>

namespace Corvane {

class DescriptorDecoding;

// A type that reads itself from a decoder: `static T decode(DescriptorDecoding&)`.
template <typename T>
concept DescriptorDecodable = requires(DescriptorDecoding& decoding) {
    { T::decode(decoding) } -> std::same_as<T>;
};

// The plain values every container reads directly.
template <typename T>
concept DescriptorPlainValue = std::same_as<T, bool> || std::same_as<T, QString> || std::same_as<T, double> ||
    std::same_as<T, qint64> || std::same_as<T, int>;

template <typename T>
struct DescriptorDecodingTraits;

template <typename T>
concept Decodable = requires(DescriptorDecoding& decoding) {
    { DescriptorDecodingTraits<T>::decode(decoding) } -> std::same_as<T>;
};

namespace Detail {

template <DescriptorPlainValue T>
QString plainTypeName() {
    if constexpr (std::same_as<T, bool>) {
        return QStringLiteral("Bool");
    } else if constexpr (std::same_as<T, QString>) {
        return QStringLiteral("String");
    } else if constexpr (std::same_as<T, double>) {
        return QStringLiteral("Double");
    } else if constexpr (std::same_as<T, qint64>) {
        return QStringLiteral("Int");
    } else {
        return QStringLiteral("Int32");
    }
}

// Reads a plain value with its descriptor conversion, or raises value not found.
template <DescriptorPlainValue T>
T readPlain(const AppleEventDescriptor& descriptor, const CodingPath& codingPath) {
    if (auto value = fromDescriptor<T>(descriptor)) {
        return std::move(*value);
    }
    throw DecodingError::valueNotFound(plainTypeName<T>(), codingPath,
                                       QStringLiteral("Expected ") + plainTypeName<T>() +
                                           QStringLiteral(" but encountered descriptor with type ") +
                                           description(typeOfDescriptor(descriptor)) + QLatin1Char('.'));
}

template <typename T>
T readValue(const AppleEventDescriptor& descriptor, const CodingPath& codingPath);

} // namespace Detail

// A record: fields found by label in its user-field list.
class KeyedDecoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    const DescriptorProxy& recordProxy() const { return m_recordProxy; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }

    QStringList allKeys() const { return m_recordProxy.allKeys(m_keySet); }
    bool contains(const CodingKey& key) const;
    // Whether the field is the null descriptor or the missing value; key not found
    // when there is no such field.
    bool decodeNil(const CodingKey& key) const;

    template <Decodable T>
    T decode(const CodingKey& key) const {
        return Detail::readValue<T>(field(key), m_codingPath);
    }

    // None when there is no such field or it is empty.
    template <Decodable T>
    std::optional<T> decodeIfPresent(const CodingKey& key) const {
        if (!contains(key) || decodeNil(key)) {
            return std::nullopt;
        }
        return decode<T>(key);
    }

private:
    friend class DescriptorDecoding;
    KeyedDecoding(CodingPath codingPath, DescriptorProxy proxy, std::shared_ptr<DescriptorWrapper> wrapper,
                  std::optional<QStringList> keySet);
    const AppleEventDescriptor& field(const CodingKey& key) const;

    CodingPath m_codingPath;
    DescriptorProxy m_recordProxy;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
    std::optional<QStringList> m_keySet;
};

// One plain value.
class SingleValueDecoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }

    bool decodeNil() const;

    template <Decodable T>
    T decode() const {
        return Detail::readValue<T>(m_wrapper->descriptor, m_codingPath);
    }

private:
    friend class DescriptorDecoding;
    SingleValueDecoding(CodingPath codingPath, std::shared_ptr<DescriptorWrapper> wrapper)
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper)) {}

    CodingPath m_codingPath;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
};

// A list: elements taken in order; a read consumes its element even when it fails.
class UnkeyedDecoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }

    std::optional<int> count() const {
        return m_wrapper->descriptor.isList() ? int(m_wrapper->descriptor.numberOfItems()) : 0;
    }
    bool isAtEnd() const { return m_currentIndex >= count().value_or(0); }
    int currentIndex() const { return m_currentIndex; }

    // Consumes the next element only when it is empty.
    bool decodeNil();

    template <Decodable T>
    T decode() {
        const AppleEventDescriptor element = next();
        ++m_currentIndex;
        return Detail::readValue<T>(element, m_codingPath);
    }

    template <Decodable T>
    std::optional<T> decodeIfPresent() {
        if (isAtEnd() || decodeNil()) {
            return std::nullopt;
        }
        return decode<T>();
    }

private:
    friend class DescriptorDecoding;
    UnkeyedDecoding(CodingPath codingPath, std::shared_ptr<DescriptorWrapper> wrapper)
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper)) {}
    // The element at currentIndex + 1; key not found past the end.
    AppleEventDescriptor next() const;

    int m_currentIndex = 0;
    CodingPath m_codingPath;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
};

// The decoder state a value's type reads itself from.
class DescriptorDecoding {
public:
    explicit DescriptorDecoding(std::shared_ptr<DescriptorWrapper> wrapper, CodingPath codingPath = {})
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper)) {}

    const CodingPath& codingPath() const { return m_codingPath; }
    QVariantMap userInfo() const { return {}; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }

    // A record container whose keys are `keySet` (any label when none is given);
    // data corrupted when the descriptor has no user-field list.
    KeyedDecoding container(std::optional<QStringList> keySet = std::nullopt) const;
    UnkeyedDecoding unkeyedContainer() const { return UnkeyedDecoding(m_codingPath, m_wrapper); }
    SingleValueDecoding singleValueContainer() const { return SingleValueDecoding(m_codingPath, m_wrapper); }

private:
    CodingPath m_codingPath;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
};

// Plain values read through a single-value container, lists element by element,
// optionals as empty or their value, other types through their own decode.
template <DescriptorPlainValue T>
struct DescriptorDecodingTraits<T> {
    static T decode(DescriptorDecoding& decoding) { return decoding.singleValueContainer().decode<T>(); }
};

template <DescriptorDecodable T>
struct DescriptorDecodingTraits<T> {
    static T decode(DescriptorDecoding& decoding) { return T::decode(decoding); }
};

template <Decodable Element>
struct DescriptorDecodingTraits<QList<Element>> {
    static QList<Element> decode(DescriptorDecoding& decoding) {
        UnkeyedDecoding list = decoding.unkeyedContainer();
        QList<Element> result;
        while (!list.isAtEnd()) {
            result.append(list.decode<Element>());
        }
        return result;
    }
};

template <Decodable Wrapped>
struct DescriptorDecodingTraits<std::optional<Wrapped>> {
    static std::optional<Wrapped> decode(DescriptorDecoding& decoding) {
        if (decoding.singleValueContainer().decodeNil()) {
            return std::nullopt;
        }
        return DescriptorDecodingTraits<Wrapped>::decode(decoding);
    }
};

namespace Detail {

template <typename T>
T readValue(const AppleEventDescriptor& descriptor, const CodingPath& codingPath) {
    if constexpr (DescriptorPlainValue<T>) {
        return readPlain<T>(descriptor, codingPath);
    } else {
        // Nested values start a fresh decoder with an empty coding path.
        DescriptorDecoding nested(DescriptorWrapper::make(descriptor));
        return DescriptorDecodingTraits<T>::decode(nested);
    }
}

} // namespace Detail

// Turns a descriptor into a value of a decodable type; the first decoding error
// ends the whole decode.
class DescriptorDecoder {
public:
    template <Decodable T>
    T decode(const AppleEventDescriptor& descriptor) const {
        DescriptorDecoding decoding(DescriptorWrapper::make(descriptor));
        return DescriptorDecodingTraits<T>::decode(decoding);
    }
};

} // namespace Corvane
