/*
 * Makes file permission bits take effect while a BindingPermissions object lives. Run as root, the
 * constructor clears the effective capabilities that bypass those bits, and the destructor
 * restores the saved effective sets. A process that is not root is left unchanged.
 */
#include "platform/testing/BindingPermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Testing {

namespace {

// All three capability numbers are below 32, so they sit in the first of the two data words.
constexpr std::uint32_t overrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool getCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

BindingPermissions::BindingPermissions() {
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (!getCapabilities(data)) {
        return;
    }
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    // Only the effective set shrinks; the permitted set keeps these capabilities, so the
    // destructor can raise them again.
    data[0].effective &= ~overrides;
    m_dropped = setCapabilities(data);
    m_active = m_dropped;
}

BindingPermissions::~BindingPermissions() {
    if (!m_dropped) {
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (getCapabilities(data)) {
        data[0].effective = m_saved[0];
        data[1].effective = m_saved[1];
        setCapabilities(data);
    }
}

} // namespace Testing
