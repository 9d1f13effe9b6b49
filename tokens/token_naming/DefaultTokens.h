#pragma once

#include "tokens/token_naming/TokenType.h"

namespace Quillmark {

// The library's own token types, in registration order: CurrentDate, EXIFDate, ComputerName,
// UserName, FixedString, KeyName, Counter.
const TokenTypeList& defaultTokens();

} // namespace Quillmark
