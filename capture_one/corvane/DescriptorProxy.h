#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"

#include <QStringList>
#include <map>
#include <optional>

namespace Corvane {

// The fields of a user-defined record: its 'usrf' list read as label/value pairs.
class DescriptorProxy {
public:
    // From a user-field list: labels at odd positions, values at the following even
    // ones. A later pair wins over an earlier one of the same label; a last label
    // without a value removes that label. A pair whose label is not text is skipped.
    explicit DescriptorProxy(const Platform::AppleEventDescriptor& userFields);

    const std::map<QString, Platform::AppleEventDescriptor>& keyMapping() const { return m_keyMapping; }
    // The stored labels in ascending order, limited to `keySet` when one is given.
    QStringList allKeys(const std::optional<QStringList>& keySet) const;

private:
    std::map<QString, Platform::AppleEventDescriptor> m_keyMapping;
};

} // namespace Corvane
