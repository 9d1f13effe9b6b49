/*
 * Switches TZ for a scope and restores the earlier value or its absence; tzset after each change
 * makes the C library reread TZ.
 */
#include "platform/testing/TimeZoneScope.h"

#include <QtGlobal>
#include <time.h>

namespace Testing {

TimeZoneScope::TimeZoneScope(const char* zone)
    : m_saved(qgetenv("TZ"))
    , m_wasSet(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
}

TimeZoneScope::~TimeZoneScope() {
    if (m_wasSet) {
        qputenv("TZ", m_saved);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

} // namespace Testing
