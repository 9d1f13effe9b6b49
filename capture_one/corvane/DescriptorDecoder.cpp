/*
 * Holds the out-of-line steps of the decoder containers: field lookup by label in a record's
 * user-field list, the empty-value tests, the list cursor's element fetch and the check that turns
 * a descriptor into a record container. Each failure is raised as a decoding error carrying the
 * container's coding path.
 */
#include "capture_one/corvane/DescriptorDecoder.h"

namespace Corvane {

KeyedDecoding::KeyedDecoding(CodingPath codingPath, DescriptorProxy proxy,
                             std::shared_ptr<DescriptorWrapper> wrapper, std::optional<QStringList> keySet)
    : m_codingPath(std::move(codingPath))
    , m_recordProxy(std::move(proxy))
    , m_wrapper(std::move(wrapper))
    , m_keySet(std::move(keySet)) {}

bool KeyedDecoding::contains(const CodingKey& key) const {
    return m_recordProxy.keyMapping().contains(key.stringValue);
}

const AppleEventDescriptor& KeyedDecoding::field(const CodingKey& key) const {
    const auto& mapping = m_recordProxy.keyMapping();
    const auto found = mapping.find(key.stringValue);
    if (found == mapping.end()) {
        throw DecodingError::keyNotFound(
            key, m_codingPath, QStringLiteral("AppleEvent does not have a value for key ") + key.stringValue);
    }
    return found->second;
}

bool KeyedDecoding::decodeNil(const CodingKey& key) const {
    return isMissingValue(field(key));
}

bool SingleValueDecoding::decodeNil() const {
    return isMissingValue(m_wrapper->descriptor);
}

AppleEventDescriptor UnkeyedDecoding::next() const {
    // Descriptor positions start at 1, so the 0-based cursor is shifted: with m_currentIndex 0,
    // position 1 is fetched. A descriptor that is not a list is refused even when it yields an
    // element.
    if (auto element = m_wrapper->descriptor.descriptorAtIndex(m_currentIndex + 1);
        element && m_wrapper->descriptor.isList()) {
        return std::move(*element);
    }
    throw DecodingError::keyNotFound(IndexedCodingKey(m_currentIndex), m_codingPath,
                                     QStringLiteral("No descriptor found at index ") +
                                         QString::number(m_currentIndex));
}

bool UnkeyedDecoding::decodeNil() {
    // next() throws past the end, so decodeNil at the end raises key not found rather than
    // returning false. The cursor moves only past an empty element.
    if (isMissingValue(next())) {
        ++m_currentIndex;
        return true;
    }
    return false;
}

KeyedDecoding DescriptorDecoding::container(std::optional<QStringList> keySet) const {
    const auto userFields =
        m_wrapper->descriptor.paramDescriptorForKeyword(Platform::DescriptorCodes::userRecordFields);
    if (!userFields) {
        throw DecodingError::dataCorrupted(
            m_codingPath, QStringLiteral("Descriptor is not a record with user fields ('usrf')."));
    }
    return KeyedDecoding(m_codingPath, DescriptorProxy(*userFields), m_wrapper, std::move(keySet));
}

} // namespace Corvane
