#pragma once

#include "foundation/file_stream/StreamEventFlag.h"

#include <QUrl>
#include <cstdint>

namespace Driftwatch {

// One reported change: the path as a file URL, its flags and the service's identifier.
struct FSEvent {
    QUrl url;
    StreamEventFlag event;
    std::uint64_t id = 0;

    bool operator==(const FSEvent&) const = default;
};

} // namespace Driftwatch
