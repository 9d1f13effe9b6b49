/*
 * Gathers the type descriptors of the built-in tokens into one list. The list is built on the
 * first call and kept for the life of the program.
 */
#include "tokens/token_naming/DefaultTokens.h"

#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/CurrentDate.h"
#include "tokens/token_naming/EXIFDate.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/KeyName.h"
#include "tokens/token_naming/UserName.h"

namespace Quillmark {

const TokenTypeList& defaultTokens() {
    // Stores the addresses returned by each type's tokenType(). The order written here is the
    // registration order.
    static const TokenTypeList tokens{
        &Tokens::CurrentDate::tokenType(),  &Tokens::EXIFDate::tokenType(),
        &Tokens::ComputerName::tokenType(), &Tokens::UserName::tokenType(),
        &Tokens::FixedString::tokenType(),  &Tokens::KeyName::tokenType(),
        &Tokens::Counter::tokenType(),
    };
    return tokens;
}

} // namespace Quillmark
