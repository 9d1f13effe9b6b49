/*
 * A token for the extension of the processed file an output pattern names, carrying one
 * OutputFileType parameter. The parameter is saved as the "fileType" field alongside the identity.
 * It can be changed through setFileType or by picking from the menu, whose action returns a new
 * token of the chosen type.
 */
#pragma once

#include "session_core/tokens/OutputFileType.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The extension, with its dot, of the processed file an output pattern names.
class OutputFileExtension final : public Quillmark::TokenOf<OutputFileExtension>,
                                  public Quillmark::TokenUIOf<OutputFileExtension, OutputFileType> {
public:
    // Output patterns write this token with its type's text, as in "{OutputExtension jpg}".
    static constexpr const char* tokenPrefix = "OutputExtension";
    static constexpr const char* typeName = "OutputFileExtension";

    using FileType = OutputFileType;

    OutputFileExtension() = default;
    explicit OutputFileExtension(FileType fileType)
        : m_fileType(fileType) {}

    static auto parameterFields() {
        return std::tuple{identityField(), Quillmark::field(u"fileType", &OutputFileExtension::m_fileType)};
    }

    FileType fileType() const { return m_fileType; }
    void setFileType(FileType fileType) { m_fileType = fileType; }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString displayString() const override { return QStringLiteral("Image Extension"); }
    bool hasMenu() const override { return true; }
    std::vector<Quillmark::MenuToken> menuItems() const override;
    using TokenUIOf::menuAction;
    // A new token (identity 0) of the chosen type.
    OutputFileExtension menuAction(const FileType& fileType) const { return OutputFileExtension(fileType); }
    // The pool shows one JPEG token; the other types are reached through the menu.
    static std::vector<OutputFileExtension> poolRepresentations() {
        return {OutputFileExtension(FileType::jpeg)};
    }

private:
    // Matches the pool representation, so a default-built token renders ".jpg".
    FileType m_fileType = FileType::jpeg;
};

} // namespace Keelstone::Tokens
