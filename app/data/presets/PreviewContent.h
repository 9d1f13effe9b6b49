#pragma once

#include "app/data/presets/TokenPreset.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/tokens/KeelstoneContent.h"

#include <QUrl>
#include <optional>

namespace Tessery {

// The sample context from which a pattern editor previews a pattern: the shot
// "A Long Shot" (nickname "A Shot", set list "Letters") with the file
// "A Shot Parent/A Long Shot.iiq" (1024 bytes, four stars, purple), the pattern's
// or preset's name as the output pattern name, and the document's name (its file
// name without extension) when the document has a location.
Keelstone::KeelstoneContent previewContent(const Keelstone::MatchingPattern& pattern,
                                           const std::optional<QUrl>& documentLocation,
                                           bool renderTokenRegex);
Keelstone::KeelstoneContent
previewContent(const TokenPreset& preset, const std::optional<QUrl>& documentLocation, bool renderTokenRegex);

} // namespace Tessery
