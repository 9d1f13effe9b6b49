/*
 * Derives a saved document's folder and base name from the path of its database file, or nothing
 * when the document has no file yet.
 */
#include "app/document/DocumentLocation.h"

#include <QFileInfo>

namespace Tessery {

std::optional<QUrl> documentBaseURL(const std::optional<QUrl>& databaseURL) {
    if (!databaseURL) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QFileInfo(databaseURL->toLocalFile()).absolutePath());
}

std::optional<QString> documentBaseName(const std::optional<QUrl>& databaseURL) {
    if (!databaseURL) {
        return std::nullopt;
    }
    return QFileInfo(databaseURL->toLocalFile()).completeBaseName();
}

} // namespace Tessery
