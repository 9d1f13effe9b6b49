/*
 * Reads the alternatives held in a pattern item's variant, and orders tokens by prefix. Each
 * accessor returns an empty value when the item holds another alternative. sorted builds one key
 * per token, then stable-sorts pointers to the input.
 */
#include "tokens/token_naming/PatternItem.h"

#include "tokens/token_naming/TextualDescription.h"

#include <algorithm>

namespace Quillmark {

QString PatternItem::text() const {
    if (const QString* text = std::get_if<QString>(&m_item)) {
        return *text;
    }
    return {};
}

Token* PatternItem::token() const {
    if (const AnyToken* token = std::get_if<AnyToken>(&m_item)) {
        return token->get();
    }
    return nullptr;
}

QVariant PatternItem::value() const {
    if (const QVariant* value = std::get_if<QVariant>(&m_item)) {
        return *value;
    }
    return {};
}

QString PatternItem::description() const {
    switch (kind()) {
    case Kind::text:
        // kind() is the variant index, so the alternative named by the case is the one held.
        return std::get<QString>(m_item);
    case Kind::value:
        return textualDescription(std::get<QVariant>(m_item));
    case Kind::token:
        // A token has no description of its own here and falls through to the empty string.
        break;
    }
    return {};
}

std::vector<AnyToken> sorted(const std::vector<AnyToken>& tokens) {
    struct Keyed {
        QList<uint> key;
        const AnyToken* token;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tokens.size());
    for (const AnyToken& token : tokens) {
        // The key is the NFC form as code points, so precomposed and decomposed spellings compare
        // equal and the order follows code point values, not UTF-16 units.
        keyed.push_back({token->prefix().normalized(QString::NormalizationForm_C).toUcs4(), &token});
    }
    // QList comparison is lexicographic, so "ab" sorts before "abc". Stable sorting keeps tokens
    // with equal keys in input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<AnyToken> result;
    result.reserve(tokens.size());
    for (const Keyed& entry : keyed) {
        // The pointers still refer into tokens, which is not changed, and each entry copies its
        // AnyToken from there.
        result.push_back(*entry.token);
    }
    return result;
}

} // namespace Quillmark
