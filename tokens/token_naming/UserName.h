/*
 * Declares the UserName token: its prefix and type name for the registry, its single written
 * parameter, and a menu that switches between the full and short name.
 */
#pragma once

#include "tokens/token_naming/TokenOf.h"
#include "tokens/token_naming/UserNameType.h"

#include <tuple>

namespace Quillmark::Tokens {

// The name of the user running the program.
class UserName final : public TokenOf<UserName>, public TokenUIOf<UserName, UserNameType> {
public:
    static constexpr const char* tokenPrefix = "Username";
    static constexpr const char* typeName = "UserName";

    using NameType = UserNameType;

    UserName() = default;
    explicit UserName(NameType fullName)
        : m_fullName(fullName) {}

    static auto parameterFields() {
        // The id field is read as a fresh identity and never written, so the encoded form holds
        // only the name type, as in {Username short}.
        return std::tuple{identityField(), field(u"fullName", &UserName::m_fullName)};
    }

    NameType fullName() const { return m_fullName; }
    void setFullName(NameType fullName) { m_fullName = fullName; }

    QString tokenValue(const TokenContext& context) const override;

    QString displayString() const override { return QStringLiteral("Username"); }
    bool hasMenu() const override { return true; }
    std::vector<MenuToken> menuItems() const override;
    using TokenUIOf::menuAction;
    // TokenUIOf's menuAction(QVariant) calls this once the value holds UserNameType. It returns a
    // changed copy.
    UserName menuAction(const NameType& fullName) const {
        return menuAction(&UserName::m_fullName, fullName);
    }
    // The pool offers one ready-made token, which shows the full name.
    static std::vector<UserName> poolRepresentations() { return {UserName(NameType::full)}; }

private:
    NameType m_fullName = NameType::full;
};

} // namespace Quillmark::Tokens
