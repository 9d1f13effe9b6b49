#pragma once

#include "foundation/file_stream/FSEvent.h"

#include <vector>

namespace Driftwatch {

// The events of one delivery, in the order the service listed them; possibly none.
struct EventGroup {
    std::vector<FSEvent> events;

    bool operator==(const EventGroup&) const = default;
};

} // namespace Driftwatch
