/*
 * A token that renders the capture file's name from the context's "Filename" key through
 * renderedValue. KeelstoneContent answers that key only when it has a capture file, so without one
 * the token renders from "".
 */
#pragma once

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The capture file's name without its extension.
class Filename final : public Quillmark::TokenOf<Filename>, public Quillmark::TokenUIOf<Filename> {
public:
    static constexpr const char* tokenPrefix = "Filename";
    static constexpr const char* typeName = "Filename";

    Filename() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override {
        return renderedValue(context, context.string(QStringLiteral("Filename")));
    }

    QString displayString() const override { return QStringLiteral("Image Name"); }
    static std::vector<Filename> poolRepresentations() { return {Filename()}; }
};

} // namespace Keelstone::Tokens
