#pragma once

#include <stop_token>

namespace Platform {

// The stop token of the work the calling thread is doing on someone's behalf. A task
// sets it for its own thread, and SerialQueue::sync carries the caller's token onto the
// queue's thread for the call, so a long loop deep below can stop at its next item
// when the owner of the work goes. Without a scope, a token that never stops.
std::stop_token currentStopToken();

// Makes `token` the calling thread's current stop token until destroyed.
class StopTokenScope {
public:
    explicit StopTokenScope(std::stop_token token);
    ~StopTokenScope();
    StopTokenScope(const StopTokenScope&) = delete;
    StopTokenScope& operator=(const StopTokenScope&) = delete;

private:
    std::stop_token m_previous;
};

} // namespace Platform
