/*
 * Fills the dictionary context from a map or a list of pairs, and answers lookups from the stored
 * hash.
 */
#include "tokens/token_naming/DictionaryTokenContext.h"

namespace Quillmark {

DictionaryTokenContext::DictionaryTokenContext(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        m_values.insert(it.key(), it.value());
    }
}

DictionaryTokenContext::DictionaryTokenContext(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto& [key, value] : values) {
        // insert replaces any earlier value, so when keys repeat in the list the last pair wins.
        m_values.insert(key, value);
    }
}

std::optional<QVariant> DictionaryTokenContext::storedValue(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        // nullopt marks a missing key, which is different from a key stored with an empty or null
        // QVariant.
        return std::nullopt;
    }
    return *found;
}

} // namespace Quillmark
