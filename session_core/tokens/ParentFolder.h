/*
 * A token that renders the folder holding the capture file, read from the context's "ParentFolder"
 * key through renderedValue.
 */
#pragma once

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The name of the folder that holds the capture file ("/" directly in the capture folder).
class ParentFolder final : public Quillmark::TokenOf<ParentFolder>,
                           public Quillmark::TokenUIOf<ParentFolder> {
public:
    static constexpr const char* tokenPrefix = "ParentFolder";
    static constexpr const char* typeName = "ParentFolder";

    ParentFolder() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override {
        // With KeelstoneContent, "A/B/x.IIQ" gives "B" and a file in the capture folder gives "/".
        // Without a capture file the key is absent and the token renders from "".
        return renderedValue(context, context.string(QStringLiteral("ParentFolder")));
    }

    QString displayString() const override { return QStringLiteral("Parent Folder"); }
    static std::vector<ParentFolder> poolRepresentations() { return {ParentFolder()}; }
};

} // namespace Keelstone::Tokens
