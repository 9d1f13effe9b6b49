#pragma once

#include <QString>

namespace Platform {

// Orders version texts such as "1.2", "1.2.0", "1.10.0" and "2.0-beta.3": the
// dot-separated numbers of the core compare as numbers of any length (a missing one is
// 0); with equal cores a pre-release (after "-") comes before the release, and
// pre-release parts compare as numbers when both are digits, else as text. Negative
// when `a` is older than `b`, 0 when equal, positive when newer.
int compareVersions(const QString& a, const QString& b);

// Whether a feed may offer `version`: 1 to 64 ASCII letters, digits, dots and hyphens.
// The text is shown to the user and compared, never interpreted.
bool isAcceptedVersion(const QString& version);

} // namespace Platform
