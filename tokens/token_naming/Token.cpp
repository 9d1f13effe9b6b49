/*
 * Out-of-line destructors for the two polymorphic bases, and prefix, which forwards to the token's
 * type.
 */
#include "tokens/token_naming/Token.h"

#include "tokens/token_naming/TokenType.h"

namespace Quillmark {

Token::~Token() = default;

const QString& Token::prefix() const {
    return type().prefix();
}

TokenType::~TokenType() = default;

} // namespace Quillmark
