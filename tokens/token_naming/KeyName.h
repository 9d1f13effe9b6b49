/*
 * Declares the token that renders the context's text under its stored key. Apart from the
 * identity, the key is its only parameter field.
 */
#pragma once

#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

// The context's text under a key ("" when absent).
class KeyName final : public TokenOf<KeyName> {
public:
    static constexpr const char* tokenPrefix = "Text";
    static constexpr const char* typeName = "KeyName";

    KeyName() = default;
    explicit KeyName(QString key)
        : m_key(std::move(key)) {}

    static auto parameterFields() { return std::tuple{identityField(), field(u"key", &KeyName::m_key)}; }

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }

    // The key is looked up on each rendering, so the same token gives different text in different
    // contexts.
    QString tokenValue(const TokenContext& context) const override { return context.string(m_key); }

private:
    QString m_key;
};

} // namespace Quillmark::Tokens
