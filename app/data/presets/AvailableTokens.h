#pragma once

#include "app/data/presets/TokenPreset.h"
#include "session_core/database/MatchingPattern.h"
#include "tokens/token_naming/TokenType.h"

namespace Tessery {

// The token types a pattern editor's pool offers, in pool order: nine for output
// patterns, seven for capture patterns.
const Quillmark::TokenTypeList& availableTokens(bool isOutput);
const Quillmark::TokenTypeList& availableTokens(const Keelstone::MatchingPattern& pattern);
const Quillmark::TokenTypeList& availableTokens(const TokenPreset& preset);

} // namespace Tessery
