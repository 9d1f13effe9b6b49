/*
 * Keeps each thread's current stop token: a scope swaps in its token and puts the previous one
 * back, so scopes nest.
 */
#include "platform/concurrency/StopToken.h"

#include <utility>

namespace Platform {

namespace {

thread_local std::stop_token current;

} // namespace

std::stop_token currentStopToken() {
    return current;
}

StopTokenScope::StopTokenScope(std::stop_token token)
    : m_previous(std::exchange(current, std::move(token))) {}

StopTokenScope::~StopTokenScope() {
    current = std::move(m_previous);
}

} // namespace Platform
