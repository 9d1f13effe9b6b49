#pragma once

#include "session_core/database/ShotStatus.h"
#include "session_core/database/ShotlistCounts.h"

#include <QColor>
#include <QString>

namespace Tessery {

// The name and colour of a status: the first of dropped, shot, in progress and
// completed whose flags are all set decides; otherwise "Not Shot".
QString displayName(Keelstone::ShotStatus status);
QColor color(Keelstone::ShotStatus status);

// The share of the shots in one of the five single statuses (the count divided by
// shotTotal); 0 for a combination of flags and for a document without shots.
double fraction(const Keelstone::ShotlistCounts& counts, Keelstone::ShotStatus status);

} // namespace Tessery
