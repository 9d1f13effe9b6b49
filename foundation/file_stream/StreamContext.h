#pragma once

#include "foundation/file_stream/EventGroup.h"
#include "foundation/file_stream/FSEvent.h"

#include <functional>
#include <mutex>
#include <utility>

namespace Driftwatch {

// The callbacks of one FileSystemStream. Installed by the consumer's thread and read
// by deliveries on "FSQueue", so both go through a lock.
class StreamContext {
public:
    using GroupCallback = std::function<void(const EventGroup&)>;
    using EventCallback = std::function<void(const FSEvent&)>;

    // Called once per delivery with the whole batch; unset at first.
    GroupCallback groupCallback() const;
    void setGroupCallback(GroupCallback callback);

    // Called once per event, before the batch goes to groupCallback; unset at first.
    EventCallback eventCallback() const;
    void setEventCallback(EventCallback callback);

private:
    mutable std::mutex m_mutex;
    GroupCallback m_groupCallback;
    EventCallback m_eventCallback;
};

} // namespace Driftwatch
