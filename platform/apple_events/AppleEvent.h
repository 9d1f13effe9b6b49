#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"

namespace Platform {

// An Apple event: class and ID, a target address, return and transaction IDs and
// keyword parameters. Here it only ever travels to a script host in-process.
class AppleEvent {
public:
    static constexpr std::int16_t autoGenerateReturnID = -1;
    static constexpr std::int32_t anyTransactionID = 0;

    AppleEvent(FourCharCode eventClass, FourCharCode eventID, AppleEventDescriptor target,
               std::int16_t returnID = autoGenerateReturnID, std::int32_t transactionID = anyTransactionID);

    FourCharCode eventClass() const { return m_eventClass; }
    FourCharCode eventID() const { return m_eventID; }
    const AppleEventDescriptor& target() const { return m_target; }
    std::int16_t returnID() const { return m_returnID; }
    std::int32_t transactionID() const { return m_transactionID; }

    std::optional<AppleEventDescriptor> paramDescriptorForKeyword(FourCharCode keyword) const;
    void setParamDescriptor(const AppleEventDescriptor& descriptor, FourCharCode keyword);
    std::vector<FourCharCode> parameterKeywords() const { return m_parameters.keywords(); }

private:
    FourCharCode m_eventClass;
    FourCharCode m_eventID;
    AppleEventDescriptor m_target;
    std::int16_t m_returnID;
    std::int32_t m_transactionID;
    AppleEventDescriptor m_parameters = AppleEventDescriptor::recordDescriptor();
};

} // namespace Platform
