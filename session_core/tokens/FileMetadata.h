#pragma once

#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// A metadata value of the capture file: "Rating" or "ColorTag". Other keys are kept and
// render as "".
class FileMetadata final : public Quillmark::TokenOf<FileMetadata>,
                           public Quillmark::TokenUIOf<FileMetadata> {
public:
    static constexpr const char* tokenPrefix = "Metadata";
    static constexpr const char* typeName = "FileMetadata";

    FileMetadata() = default;
    explicit FileMetadata(QString metadataKey)
        : m_metadataKey(std::move(metadataKey)) {}

    static auto parameterFields() {
        return std::tuple{identityField(), Quillmark::field(u"metadataKey", &FileMetadata::m_metadataKey)};
    }

    const QString& metadataKey() const { return m_metadataKey; }
    void setMetadataKey(const QString& key) { m_metadataKey = key; }

    // Reads the metadata of a KeelstoneContent; "" from any other context.
    QString tokenValue(const Quillmark::TokenContext& context) const override;

    QString poolID() const override { return QStringLiteral("Metadata") + m_metadataKey; }
    QString displayString() const override;
    static std::vector<FileMetadata> poolRepresentations();

private:
    QString m_metadataKey;
};

} // namespace Keelstone::Tokens
