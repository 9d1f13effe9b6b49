#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/MenuToken.h"
#include "tokens/token_naming/TokenUI.h"

namespace QuillmarkUI {

// The token changed by a menu choice: menuAction() of the menu token's value when that value
// holds the token type's menu value type; otherwise an error is logged and the token comes
// back unchanged.
Quillmark::AnyToken applyMenuToken(const Quillmark::TokenUI& token, const Quillmark::MenuToken& menuToken);

} // namespace QuillmarkUI
