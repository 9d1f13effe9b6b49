/*
 * Renders a capture file metadata value through renderedValue. The display name and the pool
 * offering both derive from the metadata key.
 */
#include "session_core/tokens/FileMetadata.h"

#include "foundation/extensions/StringExtensions.h"
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/SessionRendering.h"

namespace Keelstone::Tokens {

QString FileMetadata::tokenValue(const Quillmark::TokenContext& context) const {
    const auto* content = dynamic_cast<const KeelstoneContent*>(&context);
    // A non-KeelstoneContent context still goes through renderedValue, with an empty string.
    return renderedValue(context, content ? content->metadataValue(m_metadataKey) : QString());
}

QString FileMetadata::displayString() const {
    // The display name is the key passed through camelCaps, so it follows whatever key the token
    // holds.
    return TessExtensions::camelCaps(m_metadataKey);
}

std::vector<FileMetadata> FileMetadata::poolRepresentations() {
    // The pool offers these two keys; poolID appends the key, so the two entries stay distinct.
    return {FileMetadata(QStringLiteral("Rating")), FileMetadata(QStringLiteral("ColorTag"))};
}

} // namespace Keelstone::Tokens
