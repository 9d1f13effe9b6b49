/*
 * Renders the word token of capture patterns: a sample word as plain text, or a non-capturing word
 * match inside a regular expression.
 */
#include "session_core/tokens/RegexWord.h"

#include "session_core/tokens/SessionRendering.h"

namespace Keelstone::Tokens {

QString RegexWord::tokenValue(const Quillmark::TokenContext& context) const {
    if (!rendersRegularExpression(context)) {
        return QStringLiteral("abc123");
    }
    // The optional form also matches an empty run, and neither form adds a numbered group to the
    // expression.
    return m_optional ? QStringLiteral("(?:\\w+)?") : QStringLiteral("(?:\\w+)");
}

QString RegexWord::poolID() const {
    // Gives RegexWordAny or RegexWordOptional, so the two pool entries have different IDs.
    return QStringLiteral("RegexWord") + (m_optional ? QStringLiteral("Optional") : QStringLiteral("Any"));
}

QString RegexWord::displayString() const {
    return m_optional ? QStringLiteral("Optional Word") : QStringLiteral("Any Word");
}

std::vector<Quillmark::MenuToken> RegexWord::menuItems() const {
    return {Quillmark::MenuToken(id(), QStringLiteral("Any Word"), QVariant(false)),
            Quillmark::MenuToken(id(), QStringLiteral("Optional Word"), QVariant(true))};
}

} // namespace Keelstone::Tokens
