#pragma once

#include <cstdint>

namespace Testing {

// While it lives, file permissions bind the calling thread, and the threads it starts
// meanwhile, even when the tests run as the superuser: the capabilities that override
// them are dropped from the thread's effective set and given back at the end.
class BindingPermissions {
public:
    BindingPermissions();
    ~BindingPermissions();
    BindingPermissions(const BindingPermissions&) = delete;
    BindingPermissions& operator=(const BindingPermissions&) = delete;

    // Whether permissions bind now; false when the capabilities could not be dropped.
    bool active() const { return m_active; }

private:
    std::uint32_t m_saved[2] = {};
    bool m_dropped = false;
    bool m_active = false;
};

} // namespace Testing
