/*
 * Encodes values into Apple event descriptors. DescriptorEncoder::encode makes a wrapper, hands a
 * DescriptorEncoding to the traits for the value's type and returns whatever descriptor the
 * wrapper then holds. Plain values go straight to toDescriptor, lists fill an unkeyed container,
 * optionals write their value or a nil descriptor, and other types call their own encode, which
 * asks for a keyed, unkeyed or single-value container. Containers share the wrapper of the
 * encoding that made them. Nested values go through writeValue, which runs a fresh encoding on a
 * new wrapper with the same nil strategy.
 */
#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"
#include "capture_one/corvane/CodingKey.h"
#include "capture_one/corvane/DescriptorWrapper.h"
#include "capture_one/corvane/NilEncodingStrategy.h"

#include <QVariantMap>

namespace Corvane {

class DescriptorEncoding;

// A type that writes itself into an encoder: `void encode(DescriptorEncoding&) const`.
template <typename T>
concept DescriptorEncodable = requires(const T& value, DescriptorEncoding& encoding) {
    {value.encode(encoding)};
};

// Specialized below for plain values, types with their own encode, QList of encodable elements and
// optionals of encodable values.
template <typename T>
struct DescriptorEncodingTraits;

template <typename T>
concept Encodable = requires(const T& value, DescriptorEncoding& encoding) {
    {DescriptorEncodingTraits<T>::encode(value, encoding)};
};

namespace Detail {

// The five types that writeValue hands straight to toDescriptor instead of running a nested
// encoding.
template <typename T>
concept EncoderPlainValue = std::same_as<T, bool> || std::same_as<T, QString> || std::same_as<T, double> ||
    std::same_as<T, qint64> || std::same_as<T, int>;

// The missing value or the null descriptor, as the strategy selects.
AppleEventDescriptor nilDescriptor(NilEncodingStrategy strategy);

template <typename T>
AppleEventDescriptor writeValue(const T& value, CodingPath codingPath, NilEncodingStrategy nilEncoding);

} // namespace Detail

// A record: each field written as a label and its value in the 'usrf' list, in the
// order written.
class DescriptorKeyedEncoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    int currentIndex() const { return m_currentIndex; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }
    NilEncodingStrategy nilEncoding() const { return m_nilEncoding; }

    void encodeNil(const CodingKey& key) { writeField(key, Detail::nilDescriptor(m_nilEncoding)); }

    template <Encodable T>
    void encode(const T& value, const CodingKey& key) {
        // The nested path holds only this key, not the container's own path, so a field two
        // records deep still sees a path of one key.
        CodingPath path{key};
        writeField(key, Detail::writeValue(value, std::move(path), m_nilEncoding));
    }

    // Nothing at all for an empty value: the label does not appear.
    template <Encodable T>
    void encodeIfPresent(const std::optional<T>& value, const CodingKey& key) {
        if (value) {
            encode(*value, key);
        }
    }

    // Same as encode: the value is always written in full.
    template <Encodable T>
    void encodeConditional(const T& value, const CodingKey& key) {
        encode(value, key);
    }

private:
    friend class DescriptorEncoding;
    DescriptorKeyedEncoding(CodingPath codingPath, std::shared_ptr<DescriptorWrapper> wrapper,
                            NilEncodingStrategy nilEncoding)
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper))
        , m_nilEncoding(nilEncoding) {}
    void writeField(const CodingKey& key, const AppleEventDescriptor& value);

    CodingPath m_codingPath;
    // Starts at 1 because descriptor positions are 1-based, and advances by 2 per field, one slot
    // for the label and one for the value.
    int m_currentIndex = 1;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
    NilEncodingStrategy m_nilEncoding;
};

// One plain value, replacing the wrapper's descriptor.
class DescriptorSingleValueEncoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }
    NilEncodingStrategy nilEncoding() const { return m_nilEncoding; }

    void encodeNil() { m_wrapper->descriptor = Detail::nilDescriptor(m_nilEncoding); }

    template <Encodable T>
    void encode(const T& value) {
        m_wrapper->descriptor = Detail::writeValue(value, m_codingPath, m_nilEncoding);
    }

private:
    friend class DescriptorEncoding;
    DescriptorSingleValueEncoding(CodingPath codingPath, std::shared_ptr<DescriptorWrapper> wrapper,
                                  NilEncodingStrategy nilEncoding)
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper))
        , m_nilEncoding(nilEncoding) {}

    CodingPath m_codingPath;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
    NilEncodingStrategy m_nilEncoding;
};

// A list: elements appended in order.
class DescriptorUnkeyedEncoding {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    int count() const { return m_count; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }
    NilEncodingStrategy nilEncoding() const { return m_nilEncoding; }

    void encodeNil() { append(Detail::nilDescriptor(m_nilEncoding)); }

    template <Encodable T>
    void encode(const T& value) {
        CodingPath path = m_codingPath;
        // The element's key is its 1-based position: with m_count 0 the first element is keyed 1.
        // Unlike keyed fields, this path extends the container's own path.
        path.push_back(IndexedCodingKey(m_count + 1));
        append(Detail::writeValue(value, std::move(path), m_nilEncoding));
    }

    template <typename Sequence>
    void encodeContents(const Sequence& values) {
        // Each element goes through encode, so each gets its own position key.
        for (const auto& value : values) {
            encode(value);
        }
    }

private:
    friend class DescriptorEncoding;
    DescriptorUnkeyedEncoding(CodingPath codingPath, std::shared_ptr<DescriptorWrapper> wrapper,
                              NilEncodingStrategy nilEncoding)
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper))
        , m_nilEncoding(nilEncoding) {}
    void append(const AppleEventDescriptor& element);

    CodingPath m_codingPath;
    // The number of elements appended so far; append uses it to find the next position.
    int m_count = 0;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
    NilEncodingStrategy m_nilEncoding;
};

// The encoder state a value's type writes itself into. Asking for a container
// again throws away what an earlier one wrote.
class DescriptorEncoding {
public:
    DescriptorEncoding(std::shared_ptr<DescriptorWrapper> wrapper, NilEncodingStrategy nilEncoding,
                       CodingPath codingPath = {})
        : m_codingPath(std::move(codingPath))
        , m_wrapper(std::move(wrapper))
        , m_nilEncoding(nilEncoding) {}

    const CodingPath& codingPath() const { return m_codingPath; }
    QVariantMap userInfo() const { return {}; }
    const std::shared_ptr<DescriptorWrapper>& wrapper() const { return m_wrapper; }
    NilEncodingStrategy nilEncoding() const { return m_nilEncoding; }

    DescriptorKeyedEncoding container();
    DescriptorUnkeyedEncoding unkeyedContainer();
    // Unlike the other two containers, this one leaves the descriptor in place until encode or
    // encodeNil writes it.
    DescriptorSingleValueEncoding singleValueContainer() {
        return DescriptorSingleValueEncoding(m_codingPath, m_wrapper, m_nilEncoding);
    }

private:
    CodingPath m_codingPath;
    std::shared_ptr<DescriptorWrapper> m_wrapper;
    NilEncodingStrategy m_nilEncoding;
};

template <Detail::EncoderPlainValue T>
struct DescriptorEncodingTraits<T> {
    static void encode(const T& value, DescriptorEncoding& encoding) {
        // The single-value container calls writeValue, which for these types is toDescriptor.
        encoding.singleValueContainer().encode(value);
    }
};

template <DescriptorEncodable T>
struct DescriptorEncodingTraits<T> {
    static void encode(const T& value, DescriptorEncoding& encoding) { value.encode(encoding); }
};

template <Encodable Element>
struct DescriptorEncodingTraits<QList<Element>> {
    static void encode(const QList<Element>& values, DescriptorEncoding& encoding) {
        // An empty list still yields an empty list descriptor, since unkeyedContainer sets one
        // before any element is added.
        encoding.unkeyedContainer().encodeContents(values);
    }
};

template <Encodable Wrapped>
struct DescriptorEncodingTraits<std::optional<Wrapped>> {
    static void encode(const std::optional<Wrapped>& value, DescriptorEncoding& encoding) {
        if (value) {
            DescriptorEncodingTraits<Wrapped>::encode(*value, encoding);
        } else {
            // An empty optional becomes the nil descriptor of the encoding's strategy, not an
            // absent field; encodeIfPresent on a record omits the field instead.
            encoding.singleValueContainer().encodeNil();
        }
    }
};

namespace Detail {

template <typename T>
AppleEventDescriptor writeValue(const T& value, CodingPath codingPath, NilEncodingStrategy nilEncoding) {
    if constexpr (EncoderPlainValue<T>) {
        // Integers go through the 32-bit descriptor, which refuses a wider value.
        return toDescriptor(value);
    } else {
        // A fresh wrapper keeps the nested value from overwriting the parent's descriptor. If the
        // traits write nothing, whatever make() put there is returned.
        auto wrapper = DescriptorWrapper::make();
        DescriptorEncoding nested(wrapper, nilEncoding, std::move(codingPath));
        DescriptorEncodingTraits<T>::encode(value, nested);
        return wrapper->descriptor;
    }
}

} // namespace Detail

// Turns an encodable value into a descriptor: records as user-defined records,
// lists as lists, plain values as their descriptors.
class DescriptorEncoder {
public:
    // Null descriptors by default; set missingValue to write the missing value for empty values
    // instead.
    NilEncodingStrategy nilEncoding = NilEncodingStrategy::null;

    template <Encodable T>
    AppleEventDescriptor encode(const T& value) const {
        auto wrapper = DescriptorWrapper::make();
        DescriptorEncoding encoding(wrapper, nilEncoding);
        // If the value's encode asks for no container, the result is the wrapper's initial
        // descriptor.
        DescriptorEncodingTraits<T>::encode(value, encoding);
        return wrapper->descriptor;
    }
};

} // namespace Corvane
