#pragma once

#include "platform/apple_events/RunningApplications.h"
#include "platform/concurrency/MutexLocker.h"

namespace Testing {

// A running-applications provider for tests: lists the applications the test gives
// it. Information dictionaries are read from real bundles on disk, as the system
// provider reads them.
class FakeRunningApplications : public Platform::RunningApplications {
public:
    FakeRunningApplications() = default;
    explicit FakeRunningApplications(std::vector<Platform::RunningApplication> applications)
        : m_applications(std::move(applications)) {}

    void setApplications(std::vector<Platform::RunningApplication> applications) {
        Platform::MutexLocker lock(m_mutex);
        m_applications = std::move(applications);
    }

    std::vector<Platform::RunningApplication> runningApplications() const override {
        Platform::MutexLocker lock(m_mutex);
        return m_applications;
    }

private:
    mutable Platform::Mutex m_mutex;
    std::vector<Platform::RunningApplication> m_applications GUARDED_BY(m_mutex);
};

} // namespace Testing
