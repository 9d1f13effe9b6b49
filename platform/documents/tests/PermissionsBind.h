#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Testing {

// While it exists, file permissions bind the calling thread even when it runs as root:
// the capabilities that bypass them leave its effective set (they stay permitted and
// come back at the end). Tests of read-only folders use it, since tests may run as root.
class PermissionsBind {
public:
    PermissionsBind() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        }
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionsBind() {
        if (m_active) {
            ::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

} // namespace Testing
