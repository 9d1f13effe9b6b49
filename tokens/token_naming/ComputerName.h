/*
 * Declares the token type that renders the computer's name. Its only parameter field is the
 * identity, so a decoded pattern fills nothing else, and its pool offers a single default
 * instance.
 */
#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Quillmark::Tokens {

// The computer's user-visible name.
class ComputerName final : public TokenOf<ComputerName>, public TokenUIOf<ComputerName> {
public:
    static constexpr const char* tokenPrefix = "ComputerName";
    static constexpr const char* typeName = "ComputerName";

    ComputerName() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const TokenContext& context) const override;

    QString displayString() const override { return QStringLiteral("Computer Name"); }
    static std::vector<ComputerName> poolRepresentations() { return {ComputerName()}; }
};

} // namespace Quillmark::Tokens
