#pragma once

// Tokens and helpers for the widget tests: the session-like shot token and an owner that keeps the
// pattern as text, as the application's pattern editors do.

#include "platform/core/Error.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/TokenOf.h"
#include "tokens/token_naming/tests/TestTokens.h"
#include "tokens/token_naming_ui/TokensBinding.h"

#include <tuple>

namespace QuillmarkUITest {

using namespace Quillmark;
using QuillmarkTest::ShotProperty;
using QuillmarkTest::ShotToken;

// Two pool types whose entries share one identifier.
template <int N>
class SameIDToken final : public TokenOf<SameIDToken<N>>, public TokenUIOf<SameIDToken<N>> {
public:
    static constexpr const char* tokenPrefix = N == 1 ? "SameOne" : "SameTwo";
    static constexpr const char* typeName = N == 1 ? "SameOne" : "SameTwo";
    static auto parameterFields() { return std::tuple{SameIDToken::identityField()}; }
    QString tokenValue(const TokenContext&) const override { return QString::number(N); }
    QString poolID() const override { return QStringLiteral("Same"); }
    QString displayString() const override { return QString::number(N); }
    static std::vector<SameIDToken> poolRepresentations() { return {SameIDToken()}; }
};

// A token whose parameters cannot be written.
class UnwritableToken final : public TokenOf<UnwritableToken>, public TokenUIOf<UnwritableToken> {
public:
    static constexpr const char* tokenPrefix = "Unwritable";
    static constexpr const char* typeName = "Unwritable";
    static auto parameterFields() { return std::tuple{identityField()}; }
    QString tokenValue(const TokenContext&) const override { return {}; }
    QString displayString() const override { return QStringLiteral("Unwritable"); }
    static std::vector<UnwritableToken> poolRepresentations() { return {UnwritableToken()}; }
    void write(ShadowEncoder&) const override { throw Platform::Error(QStringLiteral("Cannot be written")); }
};

// The built-in types and the shot token.
inline TokenManager::AdditionalTokens withShotToken() {
    return {{&ShotToken::tokenType()}};
}

// Keeps the pattern as text: reading decodes it, writing encodes the list.
struct PatternOwner {
    TokenManager& manager;
    QString pattern;

    QuillmarkUI::TokensBinding binding() {
        return {[this] { return manager.decode(pattern); },
                [this](const PatternItems& items) { pattern = manager.encode(items); }};
    }
};

} // namespace QuillmarkUITest
