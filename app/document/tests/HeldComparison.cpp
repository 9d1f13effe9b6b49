#include "app/document/tests/HeldComparison.h"

#include "app/live/StorageCoordinator.h"

#include <utility>

namespace MonitoringTesting {

HeldComparison::HeldComparison() {
    // Holds nothing of this object: the task may still be leaving the hook when it goes.
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting(
        [compared = m_compared, released = m_released] {
            *compared = true;
            released.wait();
        });
}

HeldComparison::~HeldComparison() {
    release();
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting(nullptr);
}

void HeldComparison::release() {
    if (!std::exchange(m_releasedOnce, true)) {
        m_release.set_value();
    }
}

} // namespace MonitoringTesting
