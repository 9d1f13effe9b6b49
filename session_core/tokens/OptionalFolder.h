#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// One folder level that a capture path may or may not have; "Folder/" as plain text.
class OptionalFolder final : public Quillmark::TokenOf<OptionalFolder>,
                             public Quillmark::TokenUIOf<OptionalFolder> {
public:
    static constexpr const char* tokenPrefix = "OptionalFolder";
    static constexpr const char* typeName = "OptionalFolder";

    OptionalFolder() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString displayString() const override { return QStringLiteral("Optional Folder"); }
    static std::vector<OptionalFolder> poolRepresentations() { return {OptionalFolder()}; }
};

} // namespace Keelstone::Tokens
