#pragma once

#include "foundation/file_stream/EventGroup.h"
#include "foundation/file_stream/FSEvent.h"
#include "platform/concurrency/Mutex.h"

#include <functional>
#include <utility>

namespace Driftwatch {

// The callbacks of one FileSystemStream, installed by the consumer's thread and read
// by deliveries on "FSQueue".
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
    mutable Platform::Mutex m_mutex;
    GroupCallback m_groupCallback GUARDED_BY(m_mutex);
    EventCallback m_eventCallback GUARDED_BY(m_mutex);
};

} // namespace Driftwatch
