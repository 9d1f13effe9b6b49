/*
 * Keeps token types in a hash keyed by prefix and uses one regular expression to split pattern
 * strings into literal text and decoded tokens. The constructors register types. decode() walks
 * the matches in order and emits the text between them, each decoded token with an id equal to its
 * index, and for a token that fails either its raw text or nothing. encode() writes tokens through
 * a ShadowEncoder. Rendering decodes a pattern and then asks each token for its value in the given
 * context.
 */
#include "tokens/token_naming/TokenManager.h"

#include "platform/log/Logger.h"
#include "tokens/token_naming/DefaultTokens.h"
#include "tokens/token_naming/PatternSyntax.h"
#include "tokens/token_naming/ShadowEncoder.h"
#include "tokens/token_naming/ShadowTokenDecoder.h"
#include "tokens/token_naming/TokenError.h"

namespace Quillmark {

namespace {

// Each logger is a function-local static, so it is made once, on first call, even when the first
// calls come from several threads.
const Platform::Logger& registrationLog() {
    static const Platform::Logger logger(QStringLiteral("Quillmark"), QStringLiteral("TokenManager"));
    return logger;
}

const Platform::Logger& decodingLog() {
    static const Platform::Logger logger(QStringLiteral("Quillmark"), QStringLiteral("TokenManagerDecoding"));
    return logger;
}

QString tokenExpressionText() {
    return QString::fromUtf16(tokenExpressionPattern);
}

} // namespace

TokenManager::TokenManager(const TokenTypeList& tokens)
    : m_tokenExpression(tokenExpressionText()) {
    // With no replacing, the first type listed for a prefix wins and later ones with that prefix
    // are ignored.
    registerTokens(tokens, false);
}

TokenManager::TokenManager(const AdditionalTokens& additionalTokens, bool replacingExistingTokens)
    : m_tokenExpression(tokenExpressionText()) {
    // The built-ins go in first. The replacing flag of the second call then decides whether an
    // additional type with the same prefix overrides the built-in one.
    registerTokens(defaultTokens(), false);
    registerTokens(additionalTokens.tokens, replacingExistingTokens);
}

TokenManager::~TokenManager() = default;

TokenManager& TokenManager::shared() {
    // Made on first use and kept for the whole process, holding the built-in types only.
    static TokenManager manager(defaultTokens());
    return manager;
}

void TokenManager::registerToken(const TokenType& token, bool replacingExistingToken) {
    registrationLog().info("Registering `%s` token for prefix `%s`, %s existing token.", token.name(),
                           token.prefix(), replacingExistingToken ? "replacing" : "not replacing");
    // The manager stores a pointer to the type, so the type must outlive the manager. The static
    // tokenType() instances do. Without replacing, an existing prefix keeps its type, but the log
    // line is still written.
    if (replacingExistingToken || !m_registeredTokens.contains(token.prefix())) {
        m_registeredTokens.insert(token.prefix(), &token);
    }
}

void TokenManager::registerTokens(const TokenTypeList& tokens, bool replacingExistingTokens) {
    registrationLog().info("Registering %ld new tokens.", qint64(tokens.size()));
    for (const TokenType* token : tokens) {
        registerToken(*token, replacingExistingTokens);
    }
}

void TokenManager::registerTokens(std::initializer_list<const TokenType*> tokens,
                                  bool replacingExistingTokens) {
    registerTokens(TokenTypeList(tokens), replacingExistingTokens);
}

AnyToken TokenManager::decodeToken(const TessExtensions::RegularExpressionMatch& match,
                                   const QString& text) const {
    // A group that is absent or out of range gives empty text. A missing prefix group therefore
    // looks up the key "" and throws unless some type has an empty prefix.
    const auto groupText = [&](int group) {
        const std::optional<TessExtensions::TextRange> range = match.range(group);
        if (!range || range->location < 0 || range->end() > text.size()) {
            return QString();
        }
        return text.mid(range->location, range->length);
    };
    const QString prefix = groupText(1);
    const QString parameterText = groupText(2);

    const auto found = m_registeredTokens.constFind(prefix);
    if (found == m_registeredTokens.constEnd()) {
        decodingLog().error("No token is registered with the prefix `%s`", prefix);
        throw TokenError::prefixNotRegistered(prefix);
    }
    // A blank-separated list is only logged. Parsing still goes on through splitParameters().
    if (isBlankSeparatedList(parameterText)) {
        decodingLog().error("Using space-delimited token parameters");
    }
    ShadowTokenDecoder decoder(splitParameters(parameterText));
    // Errors from read(), such as ParameterReadingError, pass through to the caller unchanged.
    return AnyToken((*found)->read(decoder));
}

PatternItem TokenManager::decodeSingle(const QString& text) const {
    std::optional<TessExtensions::RegularExpressionMatch> match;
    try {
        match = m_tokenExpression.firstMatch(text);
    } catch (const TessExtensions::RegularExpressionError& error) {
        // Only a search that ran out of time ends here; the text then holds no token.
        decodingLog().error("Searching a pattern for tokens failed: %{public}s", error.description());
    }
    if (!match) {
        return PatternItem(text);
    }
    // A match whose token cannot be decoded throws from here. decodeSingle() catches nothing
    // beyond the timeout case.
    return PatternItem(decodeToken(*match, text));
}

PatternItems TokenManager::decode(const QString& string) const {
    PatternItems result;
    std::vector<TessExtensions::RegularExpressionMatch> matches;
    try {
        matches = m_tokenExpression.matches(string);
    } catch (const TessExtensions::RegularExpressionError& error) {
        // Only a search that ran out of time ends here; the whole pattern then stays text.
        decodingLog().error("Searching a pattern for tokens failed: %{public}s", error.description());
    }
    // position is the end of the previous match. For "a{Fixed x}b" the match covers characters 1
    // to 10, which yields "a", the token, and then "b".
    qsizetype position = 0;
    for (const TessExtensions::RegularExpressionMatch& match : matches) {
        const std::optional<TessExtensions::TextRange> range = match.range(0);
        if (!range) {
            continue;
        }
        if (range->location > position) {
            result.emplace_back(string.mid(position, range->location - position));
        }
        try {
            AnyToken token = decodeToken(match, string);
            // The id is the token's index in the result, text items included, so in "a{Fixed x}"
            // the token gets id 1. This overrides any identity the type read.
            token->setId(qint64(result.size()));
            result.emplace_back(std::move(token));
        } catch (const std::exception&) {
            // An unregistered prefix has been logged; a parameter list the type cannot read is
            // not. Either way the occurrence stays as its own text, or goes.
            if (!m_removeUnknownTokens) {
                // The raw occurrence is kept as plain text in the token's place.
                result.emplace_back(string.mid(range->location, range->length));
            }
        }
        position = range->end();
    }
    // Text after the last match. When there are no matches, this is the whole string.
    if (position < string.size()) {
        result.emplace_back(string.mid(position));
    }
    return result;
}

QString TokenManager::encode(const Token& token) const {
    ShadowEncoder encoder;
    token.write(encoder);
    // writeToken() from PatternSyntax joins the prefix and the collected parameter texts into the
    // written form.
    return writeToken(token.prefix(), encoder.collector()->params);
}

QString TokenManager::encode(const PatternItems& items) const {
    QString result;
    for (const PatternItem& item : items) {
        if (const Token* token = item.token()) {
            result += encode(*token);
        } else {
            // Items that are not tokens contribute their description, which for literal text is
            // the text itself.
            result += item.description();
        }
    }
    return result;
}

QString TokenManager::replaceTokens(const QString& pattern, const TokenContext& context) const {
    return renderTokens(pattern, context);
}

QString TokenManager::renderTokens(const PatternItems& items, const TokenContext& context) const {
    QString result;
    for (const PatternItem& item : items) {
        if (const Token* token = item.token()) {
            result += token->tokenValue(context);
        } else {
            result += item.description();
        }
    }
    return result;
}

QString TokenManager::renderTokens(const QString& pattern, const TokenContext& context) const {
    // decode() never throws, so a pattern with bad tokens still renders: their raw text stays, or
    // they vanish when removeUnknownTokens is set.
    return renderTokens(decode(pattern), context);
}

} // namespace Quillmark
