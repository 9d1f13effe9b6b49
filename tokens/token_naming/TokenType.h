#pragma once

#include "tokens/token_naming/AnyToken.h"

#include <QString>
#include <memory>
#include <vector>

namespace Quillmark {

class ShadowTokenDecoder;

// The type-level handle of one kind of token: its prefix, its own name (for log lines) and
// reading a token from a parameter list. Registries hold these; each type has one instance
// for the life of the process (Type::tokenType()).
class TokenType {
public:
    virtual ~TokenType();

    virtual const QString& prefix() const = 0;
    // The type's own name without namespace, such as "Counter".
    virtual const QString& name() const = 0;

    // Reads a token; throws ParameterReadingError (or a nested value's own error).
    virtual std::unique_ptr<Token> read(ShadowTokenDecoder& decoder) const = 0;

    // Whether tokens of this type take part in pattern editing (TokenUI), and the ready-made
    // tokens a pool offers (empty when not).
    virtual bool isTokenUI() const = 0;
    virtual std::vector<AnyToken> poolRepresentations() const = 0;
};

using TokenTypeList = std::vector<const TokenType*>;

} // namespace Quillmark
