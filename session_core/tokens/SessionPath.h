/*
 * A token for the folder path of the capture file, read from the context key "SessionPath" and
 * quoted literally inside a regular expression.
 */
#pragma once

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The path of the folder that holds the capture file, below the capture folder.
class SessionPath final : public Quillmark::TokenOf<SessionPath>, public Quillmark::TokenUIOf<SessionPath> {
public:
    static constexpr const char* tokenPrefix = "SessionPath";
    static constexpr const char* typeName = "SessionPath";

    SessionPath() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override {
        // With KeelstoneContent this is "/Day 1/Look 2" for Day 1/Look 2/x.CR3, and empty for a
        // file directly in the capture folder.
        return renderedValue(context, context.string(QStringLiteral("SessionPath")));
    }

    QString displayString() const override { return QStringLiteral("Session Path"); }
    static std::vector<SessionPath> poolRepresentations() { return {SessionPath()}; }
};

} // namespace Keelstone::Tokens
