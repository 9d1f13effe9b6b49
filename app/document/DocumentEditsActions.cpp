/*
 * Hands out one door per room of the worker: each accessor wraps the matching face stored in
 * m_rooms with the worker pointer through door(), so all nine behave the same and differ only in
 * the face they carry.
 */
#include "app/document/DocumentEdits.h"

namespace Tessery {

// The door holds m_worker as it is now, possibly already null, together with the room; the face
// pointer itself is never dereferenced here.
DocumentActions::Door<DocumentActions::Shotlist> DocumentEdits::shotlist() const {
    return door(m_rooms.shotlist);
}

DocumentActions::Door<DocumentActions::Indexing> DocumentEdits::indexing() const {
    return door(m_rooms.indexing);
}

DocumentActions::Door<DocumentActions::Reports> DocumentEdits::reports() const {
    return door(m_rooms.reports);
}

DocumentActions::Door<DocumentActions::FolderExport> DocumentEdits::folderExport() const {
    return door(m_rooms.folderExport);
}

DocumentActions::Door<DocumentActions::ShotFolders> DocumentEdits::shotFolders() const {
    return door(m_rooms.shotFolders);
}

DocumentActions::Door<DocumentActions::CaptureFiles> DocumentEdits::captureFiles() const {
    return door(m_rooms.captureFiles);
}

DocumentActions::Door<DocumentActions::ShotLocations> DocumentEdits::shotLocations() const {
    return door(m_rooms.shotLocations);
}

DocumentActions::Door<DocumentActions::Window> DocumentEdits::window() const {
    return door(m_rooms.window);
}

DocumentActions::Door<DocumentActions::Warnings> DocumentEdits::warnings() const {
    return door(m_rooms.warnings);
}

} // namespace Tessery
