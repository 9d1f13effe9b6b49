#pragma once

#include "session_core/database/ColorTag.h"

#include <QColor>
#include <QString>

namespace Tessery {

// The tag's colour (sRGB, opaque); none is a near-white.
QColor color(Keelstone::ColorTag tag);

// The tag's name capitalised in the user's locale: "None", "Red", ...
QString displayName(Keelstone::ColorTag tag);

} // namespace Tessery
