/*
 * Mirrors the beta setting in m_backingValue, reread whenever the defaults report a change of its
 * key.
 */
#include "updater/TessIncludeBetas.h"

#include "updater/IncludeBetaReleases.h"

namespace Tessery {

TessIncludeBetas::TessIncludeBetas(Platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_backingValue(includeBetaReleases(defaults)) {
    m_defaults.observe(includeBetasKey, this, [this] { read(); });
}

void TessIncludeBetas::setValue(bool include) {
    // Only writes the defaults; m_backingValue follows when the observation calls read().
    setIncludeBetaReleases(m_defaults, include);
}

void TessIncludeBetas::read() {
    const bool value = includeBetaReleases(m_defaults);
    // Emits changed only on a real change, so repeated notifications with the same value stay
    // silent.
    if (value != m_backingValue) {
        m_backingValue = value;
        emit changed();
    }
}

} // namespace Tessery
