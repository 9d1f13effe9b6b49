#pragma once

#include "platform/file_events/FileEventFlags.h"

namespace Platform {

// Identifiers are handed out process-wide, so they increase across all streams.
FileEventId nextFileEventId();
FileEventId currentFileEventId();

} // namespace Platform
