/*
 * Reads and writes the beta-release Boolean in the given defaults under includeBetasKey.
 */
#include "updater/IncludeBetaReleases.h"

namespace Tessery {

bool includeBetaReleases(const Platform::UserDefaults& defaults) {
    return defaults.boolValue(includeBetasKey);
}

void setIncludeBetaReleases(Platform::UserDefaults& defaults, bool include) {
    defaults.setValue(includeBetasKey, include);
}

} // namespace Tessery
