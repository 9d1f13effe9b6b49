#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"

#include <QString>
#include <array>
#include <optional>

namespace Corvane {

using Platform::AppleEventDescriptor;
using Platform::FourCharCode;

// The descriptor kinds the library knows, by their four-character codes.
enum class DescriptorType : FourCharCode {
    int32 = Platform::fourCharCode("long"),
    string = Platform::fourCharCode("utxt"),
    char_ = Platform::fourCharCode("TEXT"),
    list = Platform::fourCharCode("list"),
    record = Platform::fourCharCode("reco"),
    boolean = Platform::fourCharCode("bool"),
    true_ = Platform::fourCharCode("true"),
    false_ = Platform::fourCharCode("fals"),
    date = Platform::fourCharCode("ldt "),
    null = Platform::fourCharCode("null"),
    applicationURL = Platform::fourCharCode("aprl"),
    bundleIdentifier = Platform::fourCharCode("bund"),
    double_ = Platform::fourCharCode("doub"),
    fileURL = Platform::fourCharCode("furl"),
    processIdentifier = Platform::fourCharCode("kpid"),
    missingValue = Platform::fourCharCode("type"),
    unknown = 0,
};

// Every case, in declaration order.
const std::array<DescriptorType, 17>& allDescriptorTypes();

// The case with this code; none for any other code.
std::optional<DescriptorType> descriptorTypeFromCode(FourCharCode code);

// "int32", "string", "boolean (true)", ...
QString description(DescriptorType type);

// The kind of a descriptor; unknown for a code that is not in the table.
DescriptorType typeOfDescriptor(const AppleEventDescriptor& descriptor);

} // namespace Corvane
