/*
 * Supplies the start-up preference values as one key-to-value map and hands that map to the given
 * user-defaults store in one registration call.
 */
#include "app/data/AppDefaults.h"

namespace Tessery {

QVariantMap appDefaults() {
    return {
        {DefaultsKey::autoMetadataImport, true}, {DefaultsKey::showFileCountBadges, true},
        {DefaultsKey::regexPreviewMode, false},  {DefaultsKey::showOutputPaths, false},
        {DefaultsKey::enableLiveFolders, true},  {DefaultsKey::guidedImport, true},
    };
}

void registerAppDefaults(Platform::UserDefaults& defaults) {
    defaults.registerDefaults(appDefaults());
}

} // namespace Tessery
