/*
 * Reads a user-field list as consecutive label/value pairs into an ordered map, so allKeys lists
 * labels in ascending text order whatever their order in the list.
 */
#include "capture_one/corvane/DescriptorProxy.h"

namespace Corvane {

DescriptorProxy::DescriptorProxy(const Platform::AppleEventDescriptor& userFields) {
    const qsizetype count = userFields.numberOfItems();
    // The loop steps by two from position 1. With an odd count the last label's value lookup at
    // count + 1 fails, and that label is erased.
    for (qsizetype i = 1; i <= count; i += 2) {
        const auto labelItem = userFields.descriptorAtIndex(i);
        const auto label = labelItem ? labelItem->stringValue() : std::nullopt;
        if (!label) {
            continue;
        }
        if (const auto value = userFields.descriptorAtIndex(i + 1)) {
            m_keyMapping.insert_or_assign(*label, *value);
        } else {
            m_keyMapping.erase(*label);
        }
    }
}

QStringList DescriptorProxy::allKeys(const std::optional<QStringList>& keySet) const {
    QStringList keys;
    for (const auto& field : m_keyMapping) {
        if (!keySet || keySet->contains(field.first)) {
            keys << field.first;
        }
    }
    return keys;
}

} // namespace Corvane
