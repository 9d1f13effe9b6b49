/*
 * Renders the user's full or short name from SystemNames and ignores the context. It offers both
 * choices as menu items that carry this token's id.
 */
#include "tokens/token_naming/UserName.h"

#include "tokens/token_naming/SystemNames.h"

namespace Quillmark::Tokens {

QString UserName::tokenValue(const TokenContext&) const {
    return m_fullName == NameType::full ? fullUserName() : shortUserName();
}

std::vector<MenuToken> UserName::menuItems() const {
    return {MenuToken(id(), QStringLiteral("Full Name"), QVariant::fromValue(NameType::full)),
            MenuToken(id(), QStringLiteral("Short Name"), QVariant::fromValue(NameType::short_))};
}

} // namespace Quillmark::Tokens
