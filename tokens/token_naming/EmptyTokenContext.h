#pragma once

#include "tokens/token_naming/TokenContext.h"

namespace Quillmark {

// A context that holds nothing: every lookup gives its "missing" result.
class EmptyTokenContext final : public TokenContext {};

} // namespace Quillmark
