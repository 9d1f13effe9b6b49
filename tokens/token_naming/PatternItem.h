#pragma once

#include "tokens/token_naming/AnyToken.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <variant>
#include <vector>

namespace Quillmark {

// One element of a decoded pattern: literal text or a token. A caller may also put any other
// value into a list it hands back for encoding or rendering; it reads as its textual description.
class PatternItem {
public:
    enum class Kind { text, token, value };

    PatternItem(QString text)
        : m_item(std::move(text)) {}
    PatternItem(const char16_t* text)
        : m_item(QString::fromUtf16(text)) {}
    PatternItem(AnyToken token)
        : m_item(std::move(token)) {}
    template <typename T>
    requires(std::derived_from<T, Token> && !std::same_as<T, Token>) PatternItem(const T& token)
        : m_item(AnyToken(token)) {}

    static PatternItem fromValue(QVariant value) { return PatternItem(std::move(value)); }

    Kind kind() const { return Kind(m_item.index()); }
    bool isText() const { return kind() == Kind::text; }
    bool isToken() const { return kind() == Kind::token; }

    // The literal text ("" for other kinds).
    QString text() const;
    // The token, or nullptr.
    Token* token() const;
    template <typename T>
    T* tokenAs() const {
        return dynamic_cast<T*>(token());
    }
    // The other value (an empty variant for other kinds).
    QVariant value() const;

    // Literal text unchanged, any other value its textual description; "" for a token.
    QString description() const;

private:
    explicit PatternItem(QVariant value)
        : m_item(std::move(value)) {}

    std::variant<QString, AnyToken, QVariant> m_item;
};

using PatternItems = std::vector<PatternItem>;

// The tokens sorted by prefix (Unicode scalar order after canonical normalisation, case-sensitive);
// equal prefixes keep their order. The input is not changed.
std::vector<AnyToken> sorted(const std::vector<AnyToken>& tokens);

} // namespace Quillmark
