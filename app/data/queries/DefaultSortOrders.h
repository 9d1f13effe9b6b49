#pragma once

#include "app/data/queries/DynamicColumnComparator.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/ShotInfo.h"

#include <vector>

namespace Tessery {

using ShotInfoComparator = DynamicColumnComparator<Keelstone::ShotInfo>;
using CaptureFileStatusComparator = DynamicColumnComparator<Keelstone::CaptureFileStatus>;

// The order the shotlist overview and report start from: name, nickname and set
// list, then the capture-file count, size, rated and tagged files, all ascending.
std::vector<ShotInfoComparator> shotInfoDefaultSortOrder();

// The order the file tables and report start from: path ascending, then colour tag
// and rating descending, then size ascending.
std::vector<CaptureFileStatusComparator> captureFileStatusDefaultSortOrder();

} // namespace Tessery
