/*
 * Collects the pool tokens of TokenUI types into entries ordered by pool id. Ids are compared as
 * NFC-normalised code points. Types that are not TokenUI are filtered out first, and any token
 * that does not cast to TokenUI is skipped.
 */
#include "tokens/token_naming_ui/PoolToken.h"

#include "tokens/token_naming/TokenUI.h"

#include <algorithm>

namespace QuillmarkUI {

namespace {

QList<uint> orderKey(const QString& id) {
    // NFC first, so composed and decomposed forms of one letter compare equal. UCS-4 then orders
    // by code point rather than by UTF-16 unit.
    return id.normalized(QString::NormalizationForm_C).toUcs4();
}

void sortByID(std::vector<PoolToken>& entries) {
    // Stable, so entries with equal ids keep the order they arrived in.
    std::stable_sort(entries.begin(), entries.end());
}

} // namespace

bool operator<(const PoolToken& a, const PoolToken& b) {
    return orderKey(a.id) < orderKey(b.id);
}

std::vector<PoolToken> poolTokens(const Quillmark::TokenTypeList& types) {
    std::vector<PoolToken> result;
    for (const Quillmark::TokenType* type : types) {
        std::vector<PoolToken> entries;
        // Each token is moved out of the temporary pool vector into its entry.
        for (Quillmark::AnyToken& token : type->poolRepresentations()) {
            const Quillmark::TokenUI* ui = token.as<Quillmark::TokenUI>();
            if (!ui) {
                continue;
            }
            QString id = ui->poolID();
            entries.push_back({std::move(id), std::move(token)});
        }
        sortByID(entries);
        std::move(entries.begin(), entries.end(), std::back_inserter(result));
    }
    sortByID(result);
    return result;
}

std::vector<PoolToken> poolTokens(const Quillmark::TokenManager& manager) {
    Quillmark::TokenTypeList types;
    for (const Quillmark::TokenType* type : manager.registeredTokens()) {
        if (type->isTokenUI()) {
            types.push_back(type);
        }
    }
    return poolTokens(types);
}

} // namespace QuillmarkUI
