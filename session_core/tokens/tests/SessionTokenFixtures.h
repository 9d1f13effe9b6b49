#pragma once

#include "session_core/tokens/KeelstoneContent.h"

namespace KeelstoneTokensTesting {

// The sample of the token previews: shot "A Long Shot" (nickname "A Shot", set list
// "Letters") with the capture file "A Shot Parent/A Long Shot.iiq" of 1024 bytes, rated 4 and
// tagged purple.
inline Keelstone::Shot sampleShot() {
    return Keelstone::Shot(1, QStringLiteral("A Long Shot"), QStringLiteral("A Shot"),
                           QStringLiteral("Letters"));
}

inline Keelstone::CaptureFile sampleFile() {
    return Keelstone::CaptureFile(1, QStringLiteral("A Shot Parent/A Long Shot.iiq"), 1024, 4,
                                  Keelstone::ColorTag::purple, 1);
}

inline Keelstone::CaptureFile fileAt(const QString& path) {
    return Keelstone::CaptureFile(std::nullopt, path, 1, 0, Keelstone::ColorTag::none, std::nullopt);
}

inline Keelstone::KeelstoneContent
sampleContent(bool renderTokenRegex, std::optional<QString> pattern = QStringLiteral("Web"),
              std::optional<QString> documentName = QStringLiteral("Spring")) {
    return Keelstone::KeelstoneContent(sampleShot(), sampleFile(), std::move(pattern),
                                       std::move(documentName), renderTokenRegex);
}

} // namespace KeelstoneTokensTesting
