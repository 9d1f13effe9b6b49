/*
 * Maps each built-in capture preset to a stable identifier, a translated menu name and a token
 * pattern string. The empty returns after the switches are reached only by a value outside the
 * three listed cases.
 */
#include "app/data/presets/CapturePatternPreset.h"

#include <QCoreApplication>

namespace Tessery {

// patternPreset() matches these identifiers exactly, and PatternPresetBox carries them in its raw
// values. Renaming one means raw values holding the old text no longer resolve.
QString identifier(CapturePatternPreset preset) {
    switch (preset) {
    case CapturePatternPreset::singleFolder:
        return QStringLiteral("singleFolder");
    case CapturePatternPreset::shotFolders:
        return QStringLiteral("shotFolders");
    case CapturePatternPreset::shotFoldersGrouped:
        return QStringLiteral("shotFoldersGrouped");
    }
    return {};
}

QString displayName(CapturePatternPreset preset) {
    switch (preset) {
    case CapturePatternPreset::singleFolder:
        return QCoreApplication::translate("CapturePatternPreset", "Single folder");
    case CapturePatternPreset::shotFolders:
        return QCoreApplication::translate("CapturePatternPreset", "Subfolders by Shot");
    case CapturePatternPreset::shotFoldersGrouped:
        // This text is also used by the output preset recipeGroup.
        return QCoreApplication::translate("CapturePatternPreset", "Grouped by Category");
    }
    return {};
}

QString pattern(CapturePatternPreset preset) {
    switch (preset) {
    case CapturePatternPreset::singleFolder:
        // Each preset nests one more folder level in front of the same file-name tokens: none, the
        // shot name, then the shot set list and the shot name.
        return QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}");
    case CapturePatternPreset::shotFolders:
        return QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}");
    case CapturePatternPreset::shotFoldersGrouped:
        return QStringLiteral(
            "{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}");
    }
    return {};
}

} // namespace Tessery
