#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/MenuToken.h"
#include "tokens/token_naming/Token.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace Quillmark {

// How a token type takes part in pattern editing: its pool entry, its bubble title and its
// menu. Types implement it through TokenUIOf<Type, MenuValue>, which also asks for a static
// `poolRepresentations()` returning the type's ready-made tokens.
class TokenUI : public virtual Token {
public:
    // Identifies and orders the token's pool entry; the prefix unless a type says otherwise.
    virtual QString poolID() const { return prefix(); }
    virtual std::optional<QString> poolGroup() const { return std::nullopt; }
    virtual bool hasMenu() const { return false; }
    // The title of the token's bubble in a token field.
    virtual QString displayString() const = 0;
    // The token's menu; each item carries the token's id.
    virtual std::vector<MenuToken> menuItems() const { return {}; }

    // The type a menu value must hold for menuAction().
    virtual QMetaType menuValueType() const = 0;
    // A copy of the token changed by the menu choice; the token itself stays as it is. A value
    // that does not hold menuValueType() changes nothing.
    virtual AnyToken menuAction(const QVariant& value) const = 0;
};

// The typed side of TokenUI. A type declares `Type menuAction(const MenuValue&) const` when a
// menu choice changes it (the default returns the token unchanged).
template <typename Derived, typename MenuValue = NoMenuValue>
class TokenUIOf : public TokenUI {
public:
    using MenuValueType = MenuValue;

    QMetaType menuValueType() const final { return QMetaType::fromType<MenuValue>(); }

    AnyToken menuAction(const QVariant& value) const final {
        const Derived& token = self();
        if (value.metaType() != QMetaType::fromType<MenuValue>()) {
            return AnyToken(token);
        }
        return AnyToken(token.menuAction(value.value<MenuValue>()));
    }

    Derived menuAction(const MenuValue&) const { return self(); }

    // A copy with the given member set to the value, for menuAction() implementations.
    template <typename Owner>
    requires std::derived_from<Derived, Owner> Derived menuAction(MenuValue Owner::*member, MenuValue value)
    const {
        Derived copy = self();
        copy.*member = std::move(value);
        return copy;
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace Quillmark
