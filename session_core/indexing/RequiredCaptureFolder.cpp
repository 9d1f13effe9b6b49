/*
 * Returns the document's resolved capture folder or throws. It tells a folder that is absent apart
 * from one that exists but cannot be reached.
 */
#include "session_core/indexing/RequiredCaptureFolder.h"

#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureFolderWalk.h"

#include <cerrno>

namespace Keelstone {

QUrl requiredCaptureFolder(const DocumentSettings& settings) {
    if (settings.captureFolder) {
        return *settings.captureFolder;
    }
    // An ENOENT code, or a failure with no path, means nothing is there, so it falls through to
    // the missing-folder error.
    if (const auto& unresolved = settings.captureFolderUnresolved;
        unresolved && unresolved->code != ENOENT && !unresolved->path.isEmpty()) {
        throw CaptureFolderWalkError(unresolved->path, unresolved->code);
    }
    throw ActionError::missingDependency(ActionError::missingCaptureFolder);
}

} // namespace Keelstone
