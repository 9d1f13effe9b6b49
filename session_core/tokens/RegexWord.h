#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// Any word in a capture pattern, required or optional; "abc123" as plain text. Its menu items
// exist, but it does not show a menu in a token field.
class RegexWord final : public Quillmark::TokenOf<RegexWord>, public Quillmark::TokenUIOf<RegexWord, bool> {
public:
    static constexpr const char* tokenPrefix = "RegexWord";
    static constexpr const char* typeName = "RegexWord";

    RegexWord() = default;
    explicit RegexWord(bool optional)
        : m_optional(optional) {}

    static auto parameterFields() {
        return std::tuple{identityField(), Quillmark::field(u"optional", &RegexWord::m_optional)};
    }

    bool optional() const { return m_optional; }
    void setOptional(bool optional) { m_optional = optional; }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString poolID() const override;
    QString displayString() const override;
    std::vector<Quillmark::MenuToken> menuItems() const override;
    using TokenUIOf::menuAction;
    // A new token (identity 0) with the chosen optionality.
    RegexWord menuAction(const bool& optional) const { return RegexWord(optional); }
    static std::vector<RegexWord> poolRepresentations() { return {RegexWord(false), RegexWord(true)}; }

private:
    bool m_optional = false;
};

} // namespace Keelstone::Tokens
