#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/ShadowEncoder.h"
#include "tokens/token_naming/ShadowTokenDecoder.h"
#include "tokens/token_naming/Token.h"
#include "tokens/token_naming/TokenType.h"
#include "tokens/token_naming/TokenUI.h"

#include <QStringView>
#include <concepts>
#include <memory>
#include <tuple>
#include <vector>

namespace Quillmark {

// One entry of a token type's field table: the field's name and the member that holds it.
template <typename Owner, typename T>
struct ParameterField {
    QStringView name;
    T Owner::*member;
};

template <typename Owner, typename T>
constexpr ParameterField<Owner, T> field(QStringView name, T Owner::*member) {
    return {name, member};
}

template <typename Derived>
class TokenTypeOf final : public TokenType {
public:
    TokenTypeOf()
        : m_prefix(QString::fromUtf8(Derived::tokenPrefix))
        , m_name(QString::fromUtf8(Derived::typeName)) {}

    const QString& prefix() const override { return m_prefix; }
    const QString& name() const override { return m_name; }

    std::unique_ptr<Token> read(ShadowTokenDecoder& decoder) const override {
        return std::make_unique<Derived>(Derived::decode(decoder));
    }

    bool isTokenUI() const override { return std::derived_from<Derived, TokenUI>; }

    std::vector<AnyToken> poolRepresentations() const override {
        std::vector<AnyToken> tokens;
        if constexpr (std::derived_from<Derived, TokenUI>) {
            for (const Derived& token : Derived::poolRepresentations()) {
                tokens.emplace_back(token);
            }
        }
        return tokens;
    }

private:
    QString m_prefix;
    QString m_name;
};

// The common part of every token type. A type declares
//   static constexpr const char* tokenPrefix = "BasicCounter";
//   static constexpr const char* typeName = "Counter";
//   static auto parameterFields() { return std::tuple{identityField(), field(u"digits", &Counter::m_digits)};
//   }
// and gets its type handle, cloning and the positional coding of those fields in table order.
// A type with a reading rule of its own declares `static Type decode(ShadowTokenDecoder&)`.
template <typename Derived, typename... Interfaces>
class TokenOf : public virtual Token, public Interfaces... {
public:
    static const TokenType& tokenType() {
        static const TokenTypeOf<Derived> type;
        return type;
    }

    const TokenType& type() const final { return tokenType(); }

    std::unique_ptr<Token> clone() const override { return std::make_unique<Derived>(self()); }

    void write(ShadowEncoder& encoder) const override {
        std::apply(
            [&](const auto&... fields) { (encoder.encode(fields.name, self().*(fields.member)), ...); },
            Derived::parameterFields());
    }

    // The field that holds the token's identity, named "id": never written, and read as a fresh
    // identity. List it first in the table when reading should give one.
    static constexpr ParameterField<Token, qint64> identityField() { return {u"id", &TokenOf::m_id}; }

    static Derived decode(ShadowTokenDecoder& decoder) {
        Derived token;
        ShadowTokenDecoder::KeyedView view = decoder.container();
        std::apply(
            [&](const auto&... fields) {
                ((token.*(fields.member) =
                      view.template decode<std::remove_cvref_t<decltype(token.*(fields.member))>>(
                          fields.name)),
                 ...);
            },
            Derived::parameterFields());
        return token;
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace Quillmark
