/*
 * Builds the read-only token's coordinator on its parent's manager, keeping a reference to the
 * parent and taking the token data by move.
 */
#include "tokens/token_naming_ui/StaticTokenCoordinator.h"

#include "tokens/token_naming_ui/StaticToken.h"

namespace QuillmarkUI {

StaticTokenCoordinator::StaticTokenCoordinator(StaticToken& parent, Quillmark::AnyToken data)
    : TokenCoordinator(parent.manager())
    , m_parent(parent)
    , m_data(std::move(data)) {}

} // namespace QuillmarkUI
