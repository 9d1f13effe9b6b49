/*
 * A token that puts the name of the output pattern being rendered into a path, read from the
 * context key "OutputPattern"; inside a regular expression the name is quoted so that it matches
 * only itself.
 */
#pragma once

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The name of the output pattern being rendered.
class PatternName final : public Quillmark::TokenOf<PatternName>, public Quillmark::TokenUIOf<PatternName> {
public:
    static constexpr const char* tokenPrefix = "OutputPattern";
    static constexpr const char* typeName = "PatternName";

    PatternName() = default;

    // Only the identity is stored, because the token has no settings of its own.
    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override {
        return renderedValue(context, context.string(QStringLiteral("OutputPattern")));
    }

    QString displayString() const override { return QStringLiteral("Output Pattern"); }
    static std::vector<PatternName> poolRepresentations() { return {PatternName()}; }
};

} // namespace Keelstone::Tokens
