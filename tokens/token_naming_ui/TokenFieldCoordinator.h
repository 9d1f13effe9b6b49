#pragma once

#include "tokens/token_naming_ui/TokenCoordinator.h"
#include "tokens/token_naming_ui/TokensBinding.h"

class QAction;

namespace QuillmarkUI {

class TokenControl;
class TokenField;

// The token field's delegate: adds the tokens' menus, the change flow that writes the control's
// elements through the binding, and menu choices that change one token of the bound list.
class TokenFieldCoordinator final : public TokenCoordinator {
    Q_OBJECT
public:
    TokenFieldCoordinator(TokenField& parent, TokensBinding data);

    bool hasMenu(const Quillmark::PatternItem& item) const override;
    std::unique_ptr<QMenu> menu(const Quillmark::PatternItem& item) override;

    // The control's content changed: its elements go through the binding.
    void controlTextDidChange(const TokenControl& control);
    // A menu item was chosen: the token at the item's position in the bound list is replaced by
    // the token the choice makes of it. Items that carry no MenuToken are ignored.
    void menuAction(const QAction& item);

    const TokensBinding& data() const { return m_data; }
    TokenField& parent() const { return m_parent; }

private:
    void update(const Quillmark::PatternItems& items);

    TokenField& m_parent;
    TokensBinding m_data;
};

} // namespace QuillmarkUI
