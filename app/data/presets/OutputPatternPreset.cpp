/*
 * Maps each built-in output preset to a stable identifier, a translated menu name and a pattern
 * string. The identifiers are what PatternPresetBox stores and patternPreset() matches. The empty
 * returns are reached only by a value outside the listed cases.
 */
#include "app/data/presets/OutputPatternPreset.h"

#include <QCoreApplication>

namespace Tessery {

QString identifier(OutputPatternPreset preset) {
    switch (preset) {
    case OutputPatternPreset::sessionPath:
        return QStringLiteral("sessionPath");
    case OutputPatternPreset::recipeGroup:
        return QStringLiteral("recipeGroup");
    case OutputPatternPreset::recipeFolder:
        return QStringLiteral("recipeFolder");
    }
    return {};
}

QString displayName(OutputPatternPreset preset) {
    switch (preset) {
    case OutputPatternPreset::sessionPath:
        return QCoreApplication::translate("OutputPatternPreset", "Session Path");
    // Shares its text with the capture preset that groups by set list.
    case OutputPatternPreset::recipeGroup:
        return QCoreApplication::translate("OutputPatternPreset", "Grouped by Category");
    case OutputPatternPreset::recipeFolder:
        return QCoreApplication::translate("OutputPatternPreset", "Grouped by Recipe");
    }
    return {};
}

QString pattern(OutputPatternPreset preset) {
    switch (preset) {
    case OutputPatternPreset::sessionPath:
        // Every pattern ends with the file name and an output extension token that names jpg; the
        // presets differ only in the folders placed before them.
        return QStringLiteral("{SessionPath}/{Filename}{OutputExtension jpg}");
    case OutputPatternPreset::recipeGroup:
        return QStringLiteral("{OutputPattern}/{Shot shotName}/{Filename}{OutputExtension jpg}");
    case OutputPatternPreset::recipeFolder:
        return QStringLiteral("{OutputPattern}/{Filename}{OutputExtension jpg}");
    }
    return {};
}

} // namespace Tessery
