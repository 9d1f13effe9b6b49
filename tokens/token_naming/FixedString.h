/*
 * Declares the token that renders its stored text unchanged, whatever the context holds. Its
 * parameter fields are the identity and the text.
 */
#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

// Fixed text, rendered unchanged.
class FixedString final : public TokenOf<FixedString> {
public:
    static constexpr const char* tokenPrefix = "Fixed";
    static constexpr const char* typeName = "FixedString";

    FixedString() = default;
    // The constructors from QString, UTF-16 and UTF-8 are all implicit, so plain text converts
    // directly into a FixedString.
    FixedString(QString value)
        : m_value(std::move(value)) {}
    FixedString(const char16_t* value)
        : m_value(QString::fromUtf16(value)) {}
    FixedString(const char* value)
        : m_value(QString::fromUtf8(value)) {}

    static auto parameterFields() {
        return std::tuple{identityField(), field(u"value", &FixedString::m_value)};
    }

    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    QString tokenValue(const TokenContext&) const override { return m_value; }

private:
    QString m_value;
};

} // namespace Quillmark::Tokens
