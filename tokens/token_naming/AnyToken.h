#pragma once

#include "tokens/token_naming/Token.h"

#include <concepts>
#include <memory>

namespace Quillmark {

// A token of any type held by value: copying it copies the token (clone()).
class AnyToken {
public:
    AnyToken() = default;
    explicit AnyToken(std::unique_ptr<Token> token)
        : m_token(std::move(token)) {}
    template <typename T>
    requires(std::derived_from<T, Token> && !std::same_as<T, Token>) AnyToken(const T& token)
        : m_token(std::make_unique<T>(token)) {}

    AnyToken(const AnyToken& other)
        : m_token(other.m_token ? other.m_token->clone() : nullptr) {}
    AnyToken(AnyToken&&) noexcept = default;
    AnyToken& operator=(const AnyToken& other) {
        if (this != &other) {
            m_token = other.m_token ? other.m_token->clone() : nullptr;
        }
        return *this;
    }
    AnyToken& operator=(AnyToken&&) noexcept = default;

    explicit operator bool() const { return bool(m_token); }
    Token* get() const { return m_token.get(); }
    Token& operator*() const { return *m_token; }
    Token* operator->() const { return m_token.get(); }

    // The token as the given type or interface, or nullptr.
    template <typename T>
    T* as() const {
        return dynamic_cast<T*>(m_token.get());
    }

    std::unique_ptr<Token> release() { return std::move(m_token); }

private:
    std::unique_ptr<Token> m_token;
};

} // namespace Quillmark
