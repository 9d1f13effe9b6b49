/*
 * A token that renders the document's name, read from the context's "DocName" key and passed
 * through renderedValue. It has only the identity field and one pool representation. For a
 * KeelstoneContent without a documentName, string() yields "", so the token renders from an empty
 * string.
 */
#pragma once

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The document's name.
class DocumentName final : public Quillmark::TokenOf<DocumentName>,
                           public Quillmark::TokenUIOf<DocumentName> {
public:
    static constexpr const char* tokenPrefix = "DocName";
    static constexpr const char* typeName = "DocumentName";

    DocumentName() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override {
        return renderedValue(context, context.string(QStringLiteral("DocName")));
    }

    QString displayString() const override { return QStringLiteral("Document Name"); }
    static std::vector<DocumentName> poolRepresentations() { return {DocumentName()}; }
};

} // namespace Keelstone::Tokens
