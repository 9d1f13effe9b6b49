/*
 * Builds descriptors for the encoder containers. A record gets an empty 'usrf' list that each
 * field extends by a label and a value, and a list gets each element appended at its end.
 */
#include "capture_one/corvane/DescriptorEncoder.h"

namespace Corvane {

namespace Detail {

AppleEventDescriptor nilDescriptor(NilEncodingStrategy strategy) {
    return strategy == NilEncodingStrategy::missingValue ? missingValue()
                                                         : AppleEventDescriptor::nullDescriptor();
}

} // namespace Detail

void DescriptorKeyedEncoding::writeField(const CodingKey& key, const AppleEventDescriptor& value) {
    constexpr auto userFields = Platform::DescriptorCodes::userRecordFields;
    // The user-field list is fetched, extended and stored again on every write. With
    // m_currentIndex starting at 1, the first field puts its label at 1 and its value at 2, and
    // the next field uses 3 and 4.
    AppleEventDescriptor list = m_wrapper->descriptor.paramDescriptorForKeyword(userFields)
                                    .value_or(AppleEventDescriptor::listDescriptor());
    list.insertDescriptor(AppleEventDescriptor::string(key.stringValue), m_currentIndex);
    list.insertDescriptor(value, m_currentIndex + 1);
    m_wrapper->descriptor.setParamDescriptor(list, userFields);
    m_currentIndex += 2;
}

void DescriptorUnkeyedEncoding::append(const AppleEventDescriptor& element) {
    // Positions are 1-based, so with m_count 2 the new element goes to position 3, the end of the
    // list.
    m_wrapper->descriptor.insertDescriptor(element, m_count + 1);
    ++m_count;
}

DescriptorKeyedEncoding DescriptorEncoding::container() {
    AppleEventDescriptor record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(AppleEventDescriptor::listDescriptor(),
                              Platform::DescriptorCodes::userRecordFields);
    m_wrapper->descriptor = record;
    return DescriptorKeyedEncoding(m_codingPath, m_wrapper, m_nilEncoding);
}

DescriptorUnkeyedEncoding DescriptorEncoding::unkeyedContainer() {
    m_wrapper->descriptor = AppleEventDescriptor::listDescriptor();
    return DescriptorUnkeyedEncoding(m_codingPath, m_wrapper, m_nilEncoding);
}

} // namespace Corvane
