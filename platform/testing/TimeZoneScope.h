#pragma once

#include <QByteArray>

namespace Testing {

// Sets the process's local time zone (TZ) for its lifetime and restores the one before.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone);
    ~TimeZoneScope();

    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace Testing
