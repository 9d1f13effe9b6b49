/*
 * Chooses the output or the capture token list from the session token pools. The pattern and
 * preset overloads each reduce to the bool overload, using the pattern's flag or whether the
 * preset's kind is output.
 */
#include "app/data/presets/AvailableTokens.h"

#include "session_core/tokens/SessionTokenPools.h"

namespace Tessery {

const Quillmark::TokenTypeList& availableTokens(bool isOutput) {
    return isOutput ? Keelstone::outputPatternTokens() : Keelstone::capturePatternTokens();
}

const Quillmark::TokenTypeList& availableTokens(const Keelstone::MatchingPattern& pattern) {
    return availableTokens(pattern.isOutput);
}

const Quillmark::TokenTypeList& availableTokens(const TokenPreset& preset) {
    return availableTokens(preset.kind == PresetKind::output);
}

} // namespace Tessery
