#pragma once

#include "session_core/database/CaptureFile.h"

#include <QString>

namespace Tessery {

// "Metadata read from XMP." (the file's source upper-cased), or with "unknown"
// for a file whose metadata was never read.
QString metadataSourceHelp(const Keelstone::CaptureFile& file);

} // namespace Tessery
