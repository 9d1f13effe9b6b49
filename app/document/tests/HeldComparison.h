#pragma once

#include <atomic>
#include <future>
#include <memory>

namespace MonitoringTesting {

// Holds every catch-up once its folder is walked and compared, before it tells what it
// found, until released (at the latest when it goes, before the worker it was made for).
class HeldComparison {
public:
    HeldComparison();
    ~HeldComparison();
    HeldComparison(const HeldComparison&) = delete;
    HeldComparison& operator=(const HeldComparison&) = delete;

    bool compared() const { return *m_compared; }
    void release();

private:
    std::shared_ptr<std::atomic<bool>> m_compared = std::make_shared<std::atomic<bool>>(false);
    bool m_releasedOnce = false;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
};

} // namespace MonitoringTesting
