#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming_ui/TokenCoordinator.h"

namespace QuillmarkUI {

class StaticToken;

// The read-only token's delegate: titles, styles and the pasteboard as the field's; no menus.
class StaticTokenCoordinator final : public TokenCoordinator {
    Q_OBJECT
public:
    StaticTokenCoordinator(StaticToken& parent, Quillmark::AnyToken data);

    const Quillmark::AnyToken& data() const { return m_data; }
    StaticToken& parent() const { return m_parent; }

private:
    StaticToken& m_parent;
    Quillmark::AnyToken m_data;
};

} // namespace QuillmarkUI
