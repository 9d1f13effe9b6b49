/*
 * Renders the output file extension, and builds the menu that chooses the file type. original uses
 * the capture file's own extension, with ".raw" when there is no file. Every other type uses "."
 * followed by its TextEnumTraits text, so tiff gives ".tif". The result goes through
 * renderedValue.
 */
#include "session_core/tokens/OutputFileExtension.h"

#include "session_core/tokens/FileExtension.h"
#include "session_core/tokens/SessionRendering.h"

#include <array>

namespace Keelstone::Tokens {

QString OutputFileExtension::tokenValue(const Quillmark::TokenContext& context) const {
    const QString extension = m_fileType == FileType::original
                                  ? captureFileExtensionWithDot(context)
                                  : QLatin1Char('.') + Quillmark::rawValue(m_fileType);
    return renderedValue(context, extension);
}

std::vector<Quillmark::MenuToken> OutputFileExtension::menuItems() const {
    // titles[i] labels types[i], so this list must have the same length and order as
    // allCases<FileType>().
    static constexpr std::array titles{"JPEG", "TIFF", "DNG", "PNG", "PSD", "Original"};
    const auto types = Quillmark::allCases<FileType>();
    std::vector<Quillmark::MenuToken> items;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // Each item carries this token's id and the chosen type, which menuAction turns into a new
        // token.
        items.emplace_back(id(), QString::fromUtf8(titles[i]), QVariant::fromValue(types[i]));
    }
    return items;
}

} // namespace Keelstone::Tokens
