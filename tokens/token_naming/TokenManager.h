#pragma once

#include "foundation/extensions/RegularExpression.h"
#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/PatternItem.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenType.h"

#include <QHash>
#include <QString>
#include <initializer_list>

namespace Quillmark {

// The registry of token types, and the place where pattern strings are decoded into text and
// tokens, encoded back and rendered. Registering happens while a manager is made; afterwards
// decoding, encoding and rendering may run on several threads at once (the manager takes no lock).
class TokenManager {
public:
    // The types that TokenManager(AdditionalTokens, bool) registers after the built-in ones.
    struct AdditionalTokens {
        TokenTypeList tokens;
    };

    // A manager holding the given types (the first of a prefix wins).
    explicit TokenManager(const TokenTypeList& tokens);
    // A manager holding the built-in types and then the given ones, registered with `replace`.
    TokenManager(const AdditionalTokens& additionalTokens, bool replacingExistingTokens);
    virtual ~TokenManager();

    TokenManager(const TokenManager&) = delete;
    TokenManager& operator=(const TokenManager&) = delete;

    // The process-wide manager over the built-in token types, made on first use.
    static TokenManager& shared();

    virtual const QHash<QString, const TokenType*>& registeredTokens() const { return m_registeredTokens; }
    // When true, decode() drops tokens that fail to decode instead of keeping their text.
    virtual bool removeUnknownTokens() const { return m_removeUnknownTokens; }
    virtual void setRemoveUnknownTokens(bool remove) { m_removeUnknownTokens = remove; }

    virtual void registerToken(const TokenType& token, bool replacingExistingToken);
    virtual void registerTokens(const TokenTypeList& tokens, bool replacingExistingTokens);
    virtual void registerTokens(std::initializer_list<const TokenType*> tokens, bool replacingExistingTokens);

    // The token of one occurrence of tokenExpression() in `text`. Throws TokenError for an
    // unregistered prefix, or the reading error of the token's parameters.
    AnyToken decodeToken(const TessExtensions::RegularExpressionMatch& match, const QString& text) const;
    // The token of the first occurrence, or the text itself when there is none; throws as decodeToken().
    PatternItem decodeSingle(const QString& text) const;
    // Literal text and tokens, each token's id its position in the list; never throws.
    PatternItems decode(const QString& string) const;

    // The token's canonical written form.
    QString encode(const Token& token) const;
    // The items as a pattern string: tokens written, text unchanged, other values described.
    QString encode(const PatternItems& items) const;

    // renderTokens(pattern, context).
    virtual QString replaceTokens(const QString& pattern, const TokenContext& context) const;
    // Tokens rendered with the context, text unchanged, other values described, joined.
    virtual QString renderTokens(const PatternItems& items, const TokenContext& context) const;
    // renderTokens() of decode() of the pattern.
    virtual QString renderTokens(const QString& pattern, const TokenContext& context) const;

    const TessExtensions::RegularExpression& tokenExpression() const { return m_tokenExpression; }

private:
    TessExtensions::RegularExpression m_tokenExpression;
    QHash<QString, const TokenType*> m_registeredTokens;
    bool m_removeUnknownTokens = false;
};

} // namespace Quillmark
