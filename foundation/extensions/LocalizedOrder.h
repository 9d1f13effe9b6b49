#pragma once

#include "platform/core/LocalizedCompare.h"

namespace TessExtensions {

// True when `a` comes before `b` in the file browser's order of names ("file2" before "file10");
// equal texts give false both ways.
inline bool localizedStandardLess(QStringView a, QStringView b) {
    return Platform::localizedStandardLess(a, b);
}

} // namespace TessExtensions
