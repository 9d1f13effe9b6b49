/*
 * Stores progress as an atomic count of millionths, so threads can set and read it without a lock,
 * and keeps each thread's current progress the way the stop token is kept.
 */
#include "platform/concurrency/WorkProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {

namespace {

constexpr int wholeParts = 1'000'000;

thread_local std::shared_ptr<WorkProgress> current;

} // namespace

void WorkProgress::set(double fraction) {
    // Out-of-range input is clamped: 1.5 stores 1'000'000 and 0.25 stores 250'000.
    m_parts = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * wholeParts));
}

std::optional<double> WorkProgress::fraction() const {
    const int parts = m_parts;
    if (parts < 0) {
        return std::nullopt;
    }
    return double(parts) / wholeParts;
}

std::shared_ptr<WorkProgress> currentWorkProgress() {
    return current;
}

WorkProgressScope::WorkProgressScope(std::shared_ptr<WorkProgress> progress)
    : m_previous(std::exchange(current, std::move(progress))) {}

WorkProgressScope::~WorkProgressScope() {
    current = std::move(m_previous);
}

} // namespace Platform
