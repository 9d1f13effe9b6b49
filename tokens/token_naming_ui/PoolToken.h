#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/TokenType.h"

#include <QString>
#include <vector>

namespace QuillmarkUI {

// One entry of a token pool: a ready-made token, identified and ordered by its pool id
// (Unicode scalar order after canonical normalisation).
struct PoolToken {
    QString id;
    Quillmark::AnyToken token;

    friend bool operator==(const PoolToken& a, const PoolToken& b) { return a.id == b.id; }
    friend bool operator<(const PoolToken& a, const PoolToken& b);
};

// The entries offered for the given types: each type's pool tokens sorted by id, appended in
// the types' order, then the whole list sorted by id (stable, so equal ids keep that order).
std::vector<PoolToken> poolTokens(const Quillmark::TokenTypeList& types);

// The entries of every registered type that takes part in pattern editing.
std::vector<PoolToken> poolTokens(const Quillmark::TokenManager& manager);

} // namespace QuillmarkUI
