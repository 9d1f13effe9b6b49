#pragma once

#include "tokens/token_naming/PatternItem.h"

#include <functional>
#include <utility>

namespace QuillmarkUI {

// A two-way connection to a token list owned elsewhere: reading calls `get`, writing calls
// `set`. The pattern editors decode their stored pattern on every read and encode on write.
struct TokensBinding {
    std::function<Quillmark::PatternItems()> get;
    std::function<void(const Quillmark::PatternItems&)> set;

    // A binding over a list that outlives it.
    static TokensBinding of(Quillmark::PatternItems& items) {
        return {[&items] { return items; },
                [&items](const Quillmark::PatternItems& value) { items = value; }};
    }
};

} // namespace QuillmarkUI
