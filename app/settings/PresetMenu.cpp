/*
 * Removes a user preset for the preset menus and logs a failed removal; there is no other
 * feedback.
 */
#include "app/settings/PresetMenu.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"

namespace Tessery {

void deleteUserPreset(PresetManager& presets, const TokenPreset& preset) {
    // The store outlives every menu, so it carries the answer.
    presets.removePreset(preset, &presets, [](const Platform::Sql::DatabaseResult<TokenPreset>& result) {
        if (!result.succeeded()) {
            // The logger is built once, at the first failure, and then reused.
            static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("PresetMenu"));
            logger.error("Failed to remove preset with error: %{public}s",
                         Platform::describe(result.error()));
        }
    });
}

} // namespace Tessery
