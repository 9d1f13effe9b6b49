/*
 * Builds an AppleEvent from its header fields and keeps its keyword parameters in a record
 * descriptor, to which both parameter methods forward.
 */
#include "platform/apple_events/AppleEvent.h"

namespace Platform {

AppleEvent::AppleEvent(FourCharCode eventClass, FourCharCode eventID, AppleEventDescriptor target,
                       std::int16_t returnID, std::int32_t transactionID)
    : m_eventClass(eventClass)
    , m_eventID(eventID)
    , m_target(std::move(target))
    , m_returnID(returnID)
    , m_transactionID(transactionID) {}

std::optional<AppleEventDescriptor> AppleEvent::paramDescriptorForKeyword(FourCharCode keyword) const {
    return m_parameters.paramDescriptorForKeyword(keyword);
}

void AppleEvent::setParamDescriptor(const AppleEventDescriptor& descriptor, FourCharCode keyword) {
    // An existing keyword has its value replaced; a new keyword is appended.
    m_parameters.setParamDescriptor(descriptor, keyword);
}

} // namespace Platform
