#pragma once

#include <QStringView>

namespace Platform {

// The file browser's order of names in the user's locale: letters compare without
// regard to case, runs of digits by numeric value ("Shot 2" before "Shot 10"), and
// texts equal in those respects are ordered by code point, so the order is total.
// Returns <0, 0 or >0. Safe to call from any thread.
int localizedStandardCompare(QStringView a, QStringView b);

inline bool localizedStandardLess(QStringView a, QStringView b) {
    return localizedStandardCompare(a, b) < 0;
}

} // namespace Platform
