#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QString>

namespace Tessery {

// The user-default setting that selects beta releases.
inline const QString includeBetasKey = QStringLiteral("TessIncludeBetas");

// The Boolean under "TessIncludeBetas" (false when there is none); the setter
// stores it, which notifies the key's observers.
bool includeBetaReleases(const Platform::UserDefaults& defaults);
void setIncludeBetaReleases(Platform::UserDefaults& defaults, bool include);

} // namespace Tessery
