#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The capture file's extension with its dot (".raw" without a file); any extension inside a
// regular expression.
class FileExtension final : public Quillmark::TokenOf<FileExtension>,
                            public Quillmark::TokenUIOf<FileExtension> {
public:
    static constexpr const char* tokenPrefix = "FileExtension";
    static constexpr const char* typeName = "FileExtension";

    FileExtension() = default;

    static auto parameterFields() { return std::tuple{identityField()}; }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString displayString() const override { return QStringLiteral("Image Extension"); }
    static std::vector<FileExtension> poolRepresentations() { return {FileExtension()}; }
};

// "." and the context's capture-file extension, "raw" when there is no capture file.
QString captureFileExtensionWithDot(const Quillmark::TokenContext& context);

} // namespace Keelstone::Tokens
