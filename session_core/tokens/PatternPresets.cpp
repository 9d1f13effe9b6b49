/*
 * Fixed lists of ready-made capture and output patterns in token syntax, each built once and
 * handed out by reference.
 */
#include "session_core/tokens/PatternPresets.h"

namespace Keelstone {

const QStringList& capturePatternPresets() {
    // A function-local static is built on the first call, thread-safely, and lives until exit, so
    // callers may keep the reference.
    static const QStringList presets{
        QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}"),
        QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"),
        QStringLiteral("{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"),
    };
    return presets;
}

const QStringList& outputPatternPresets() {
    static const QStringList presets{
        QStringLiteral("{SessionPath}/{Filename}{OutputExtension jpg}"),
        QStringLiteral("{OutputPattern}/{Shot shotName}/{Filename}{OutputExtension jpg}"),
        QStringLiteral("{OutputPattern}/{Filename}{OutputExtension jpg}"),
    };
    return presets;
}

} // namespace Keelstone
