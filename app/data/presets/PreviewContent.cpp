/*
 * Builds the fixed sample content a pattern editor previews against: one made-up shot and capture
 * file, the pattern's or preset's name as the output pattern name, and a document name when a
 * location is given. The two public overloads differ only in where that name comes from.
 */
#include "app/data/presets/PreviewContent.h"

#include <QFileInfo>

namespace Tessery {

namespace {

Keelstone::KeelstoneContent sampleContent(const QString& outputPatternName,
                                          const std::optional<QUrl>& documentLocation,
                                          bool renderTokenRegex) {
    const Keelstone::Shot shot(std::nullopt, QStringLiteral("A Long Shot"), QStringLiteral("A Shot"),
                               QStringLiteral("Letters"));
    const Keelstone::CaptureFile file(std::nullopt, QStringLiteral("A Shot Parent/A Long Shot.iiq"), 1024, 4,
                                      Keelstone::ColorTag::purple, std::nullopt);
    std::optional<QString> documentName;
    // No location, or an empty URL, leaves the document name absent. A local file URL uses its
    // file path, and any other URL uses its path part.
    if (documentLocation && !documentLocation->isEmpty()) {
        const QString path =
            documentLocation->isLocalFile() ? documentLocation->toLocalFile() : documentLocation->path();
        // completeBaseName drops only the last extension, so "Shoot.v2.doc" gives "Shoot.v2".
        documentName = QFileInfo(path).completeBaseName();
    }
    return Keelstone::KeelstoneContent(shot, file, outputPatternName, documentName, renderTokenRegex);
}

} // namespace

Keelstone::KeelstoneContent previewContent(const Keelstone::MatchingPattern& pattern,
                                           const std::optional<QUrl>& documentLocation,
                                           bool renderTokenRegex) {
    return sampleContent(pattern.name, documentLocation, renderTokenRegex);
}

Keelstone::KeelstoneContent previewContent(const TokenPreset& preset,
                                           const std::optional<QUrl>& documentLocation,
                                           bool renderTokenRegex) {
    return sampleContent(preset.name, documentLocation, renderTokenRegex);
}

} // namespace Tessery
