#pragma once

#include "session_core/database/DocumentSettings.h"

#include <QUrl>

namespace Keelstone {

// The resolved capture folder of `settings`, for an operation that reads it. Throws
// ActionError::missingDependency when none is set or nothing is there, and
// CaptureFolderWalkError naming the folder and the reason when one is there but cannot
// be reached (a loop of symbolic links): that is no missing folder.
QUrl requiredCaptureFolder(const DocumentSettings& settings);

} // namespace Keelstone
