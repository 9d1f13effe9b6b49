/*
 * Ignores the context and returns computerName(), so every rendering gives the same machine name.
 */
#include "tokens/token_naming/ComputerName.h"

#include "tokens/token_naming/SystemNames.h"

namespace Quillmark::Tokens {

QString ComputerName::tokenValue(const TokenContext&) const {
    return computerName();
}

} // namespace Quillmark::Tokens
