#pragma once

#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/TokenControl.h"
#include "tokens/token_naming_ui/TokenFieldCoordinator.h"
#include "tokens/token_naming_ui/TokenStyles.h"
#include "tokens/token_naming_ui/TokensBinding.h"

#include <memory>

namespace QuillmarkUI {

// An editable token control bound to a pattern held as its token list. The user types text and
// token text such as "{Shot shotName}", pastes or drops pattern text, copies or drags tokens
// out, and changes a token through its menu. Every change goes control, coordinator, binding;
// the owner's list comes back through refresh(). Enabled follows the enclosing widgets.
class TokenField : public TokenControl {
    Q_OBJECT
public:
    using Coordinator = TokenFieldCoordinator;

    TokenField(TokensBinding tokens, BezelStyle bezelStyle, TokenStyle tokenStyle,
               Quillmark::TokenManager& manager, QWidget* parent = nullptr);
    ~TokenField() override;

    Quillmark::TokenManager& manager() const { return m_manager; }
    const TokensBinding& tokens() const { return m_tokens; }
    Coordinator& coordinator() const { return *m_coordinator; }

    // Shows the list read from the binding. While the user is typing, a list that only differs
    // in tokens not yet made from the typed text (the same pattern once written) leaves the
    // control alone; a list equal to the shown one only renews the shown tokens (their positions).
    void refresh();

    // Shows a menu choice's replacement in place of the shown token that stands at `position` of
    // the bound list, so that undo can take the choice back.
    void showReplacement(qint64 position, const Quillmark::PatternItem& before,
                         const Quillmark::PatternItem& after);

    // Holds back refreshes while the coordinator writes through the binding, then refreshes.
    class BindingWrite {
    public:
        explicit BindingWrite(TokenField& field)
            : m_field(field) {
            ++m_field.m_writes;
        }
        ~BindingWrite() {
            if (--m_field.m_writes == 0) {
                m_field.refresh();
            }
        }
        BindingWrite(const BindingWrite&) = delete;
        BindingWrite& operator=(const BindingWrite&) = delete;

    private:
        TokenField& m_field;
    };

private:
    bool renewShownObjects(const Quillmark::PatternItems& items);
    bool sameObject(const Quillmark::PatternItem& shown, const Quillmark::PatternItem& item) const;
    bool samePatternText(const Quillmark::PatternItems& items) const;

    Quillmark::TokenManager& m_manager;
    TokensBinding m_tokens;
    std::unique_ptr<Coordinator> m_coordinator;
    int m_writes = 0;
};

} // namespace QuillmarkUI
