#pragma once

#include "platform/apple_events/AppleEventDescriptor.h"

#include <memory>

namespace Corvane {

// The descriptor a decoder reads or an encoder builds, shared by the decoder or
// encoder and the containers made from it.
struct DescriptorWrapper {
    Platform::AppleEventDescriptor descriptor;

    static std::shared_ptr<DescriptorWrapper> make(Platform::AppleEventDescriptor descriptor = {}) {
        return std::make_shared<DescriptorWrapper>(DescriptorWrapper{std::move(descriptor)});
    }
};

} // namespace Corvane
