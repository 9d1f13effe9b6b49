/*
 * Supplies the three texts of a refused shot folder: a description naming the shot, a reason
 * quoting the rendered path and the refused name, and a fixed suggestion.
 */
#include "session_core/indexing/ShotFolderError.h"

namespace Keelstone {

ShotFolderError::ShotFolderError(QString shotName, QString renderedPath, QString component)
    : m_shotName(std::move(shotName))
    , m_renderedPath(std::move(renderedPath))
    , m_component(std::move(component)) {}

QString ShotFolderError::description() const {
    return QStringLiteral("The folder of shot “%1” cannot be placed inside the capture folder.")
        .arg(m_shotName);
}

QString ShotFolderError::failureReason() const {
    // An empty component covers two cases: an empty name between two slashes, and a rendering that
    // starts with "/", whose first split piece is empty.
    if (m_component.isEmpty()) {
        return QStringLiteral("The capture pattern gives the path “%1”, which has an empty folder name or "
                              "starts at the root.")
            .arg(m_renderedPath);
    }
    return QStringLiteral("The capture pattern gives the path “%1”, in which “%2” is not a folder name.")
        .arg(m_renderedPath, m_component);
}

QString ShotFolderError::recoverySuggestion() const {
    return QStringLiteral("Rename the shot or change the capture pattern.");
}

} // namespace Keelstone
